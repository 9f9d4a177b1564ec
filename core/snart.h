/// @file Name lists written as one text with '/' separators ("/I/II/III/"), and the
/// program's two fixed name tables.
#pragma once

constexpr char SNART_SEPARATOR = '/';

/// Name n (from 0) of a separator list; an n past the last name gives "". A list that
/// does not begin with '/' is reported and has no names. The list text is never
/// written; the answer stays valid for the life of the program.
const char* snartItem(const char* list, int n);

/// Position of the first name equal to name without regard to case, or -1.
int snartIndexOf(const char* list, const char* name);

/// Roman numeral of n + 1 for n in 0..9 ("I" .. "X"), else "".
const char* romanNumeral(int n);


/// Index of name in the piece class table ("archer" .. "misc"), compared without case,
/// or -1.
int stringTableIndex(const char* name);
/// The piece class table, ended by a null entry.
extern const char* const pieceClassNames[];
