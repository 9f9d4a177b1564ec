/// @file Parser of the type definition language, by recursive descent over the LALR(1)
/// grammar of the type files (every error is found at the same token).
#include "world/typeParser.h"

#include "core/mxassert.h"
#include "core/trace.h"

namespace
{

/// Parser states below the lists of one definition (file, definition, section).
constexpr int BASE_DEPTH = 4;

} // namespace

// Reports and returns; whether parsing goes on is decided by the caller.
void reportTypeError(const char* message, int line, const char* fileName)
{
    trace(29, "Parse error %s on line %d of %s\n", message, line, fileName ? fileName : "");
    MX_ASSERT_TEXT(false, "false");
}

// ---- token stream -----------------------------------------------------------------

const char* TypeTokenStream::fileName(int index) const
{
    int count = source_.fileCount();
    if (count <= 0)
        return "";
    // Clamped because the end token carries the file count as its index: with three files, index 3
    // names the last one, file 2.
    return source_.fileName(index < 0 ? 0 : index >= count ? count - 1 : index);
}

// Moves on to the next file that loads and isn't empty; others are reported and passed over.
// Answers false when none is left.
bool TypeTokenStream::openNext()
{
    open_ = false;
    text_.clear();
    while (++file_ < source_.fileCount())
    {
        bool loaded = source_.load(file_, text_);
        if (MX_ASSERT_TEXT(loaded && !text_.empty(), "curFileBuffer != NULL && curFileSize != 0"))
        {
            // The scanner is given the address of text_, so the text must stay unchanged until
            // this file's end token has been read.
            scanner_ = TypeScanner(text_.data(), text_.size());
            open_ = true;
            return true;
        }
        text_.clear();
    }
    // Undoes the extra increment, so repeated calls after the end keep answering the same file
    // index.
    file_ = source_.fileCount();
    return false;
}

// Joins the files into one token stream. The end of a single file isn't passed on, so a definition
// may continue in the next file; the parser sees an end token only after the last. Unknown
// characters are reported and dropped here.
TypeToken TypeTokenStream::next()
{
    for (;;)
    {
        if (!open_ && !openNext())
        {
            TypeToken end;
            end.file = file_;
            return end;
        }
        TypeToken token = scanner_.next();
        token.file = file_;
        if (token.kind == TypeTokenKind::End)
        {
            open_ = false;
            text_.clear();
            continue;
        }
        if (token.kind == TypeTokenKind::Unknown)
        {
            reportTypeError("Unknown character in file.", token.line, fileName(file_));
            continue;
        }
        return token;
    }
}

// ---- parser -----------------------------------------------------------------------

bool TypeParser::syntaxError()
{
    // Answers false so that a parse method can return the call directly.
    reportTypeError("parse error", look_.line, tokens_.fileName(look_.file));
    return false;
}

// Consumes the token only when it matches. On a mismatch the look-ahead stays on the offending
// token, from which the recovery starts.
bool TypeParser::expect(TypeTokenKind kind)
{
    if (look_.kind != kind)
        return syntaxError();
    advance();
    return true;
}

// Charges the definition's node budget. A refusal charges nothing and isn't a syntax error:
// parsing goes on, the caller drops the item it wanted to store, and a smaller item may still fit
// later. The limit is reported once per definition.
bool TypeParser::takeNodes(int count)
{
    if (nodes_ + count > MAX_TYPE_PARSE_NODES)
    {
        if (!nodeLimitReported_)
            MX_ASSERT_TEXT(false, "nextBud - budArray < 10000");
        nodeLimitReported_ = true;
        return false;
    }
    nodes_ += count;
    return true;
}

// Counts the items a table-driven parser would hold on its stack. Unlike the node limit, passing
// this one is final: overflow_ makes parse stop with 2.
bool TypeParser::pushItems(int count)
{
    depth_ += count;
    if (depth_ <= MAX_TYPE_PARSE_DEPTH)
        return true;
    reportTypeError("parser stack overflow", look_.line, tokens_.fileName(look_.file));
    overflow_ = true;
    return false;
}

// Skips to the next "typename" and consumes it, so the caller must not expect it again. The file
// is noted before that step; false means the input ended first.
bool TypeParser::skipToTypename(int& typenameFile)
{
    while (look_.kind != TypeTokenKind::Typename && look_.kind != TypeTokenKind::End)
        advance();
    typenameFile = look_.file;
    if (look_.kind == TypeTokenKind::End)
        return false;
    reportTypeError("bunk", look_.line, tokens_.fileName(look_.file));
    advance();
    return true;
}

// Answers 0 at the end of the input, even after syntax errors, and 2 after a stack overflow.
int TypeParser::parse()
{
    advance();
    bool afterTypename = false;
    for (;;)
    {
        // After a recovery the "typename" has already been consumed, and the look-ahead stands on
        // the next definition's name.
        if (!afterTypename)
        {
            if (look_.kind == TypeTokenKind::End)
                return 0;
            if (look_.kind != TypeTokenKind::Typename)
            {
                syntaxError();
                int file = 0;
                if (!skipToTypename(file))
                    return 0;
            }
            else
                advance();
        }

        TypeDefinition definition;
        nodes_ = 0;
        depth_ = BASE_DEPTH;
        nodeLimitReported_ = false;
        bool ok = parseBody(definition);
        // What follows a complete body must begin a new definition or end the input; otherwise the
        // body counts as failed.
        if (ok && look_.kind != TypeTokenKind::Typename && look_.kind != TypeTokenKind::End)
            ok = syntaxError();
        // Tested before the handler is called, so the definition that overflowed isn't delivered.
        if (overflow_)
            return 2;
        if (ok)
        {
            // The file passed is that of the token after the definition, which may already belong
            // to a later file.
            handler_(definition, look_.file);
            afterTypename = false;
            continue;
        }
        // The abandoned definition ends at the next "typename", which begins the next.
        int file = 0;
        afterTypename = skipToTypename(file);
        // A failed definition is delivered too, with whatever was stored before the error.
        handler_(definition, file);
        if (!afterTypename)
            return 0;
    }
}

bool TypeParser::parseBody(TypeDefinition& definition)
{
    if (look_.kind != TypeTokenKind::Ident && look_.kind != TypeTokenKind::String)
        return syntaxError();
    definition.name = look_.text;
    takeNodes(1);
    advance();
    if (!parseConstructor() || !parseFlags(definition) || !parseAttributes(definition))
        return false;
    // At least one frame line is required; an identifier after it begins another.
    do
    {
        if (!parseFrame(definition))
            return false;
    } while (look_.kind == TypeTokenKind::Ident);
    return parseCanons();
}

// Accepts nothing, "constructor" alone or "constructor = name", the last two also after "client".
// The name is checked and charged but not stored in the definition.
bool TypeParser::parseConstructor()
{
    if (look_.kind == TypeTokenKind::Client)
    {
        advance();
        if (look_.kind != TypeTokenKind::Constructor)
            return syntaxError();
    }
    if (look_.kind != TypeTokenKind::Constructor)
        return true;
    advance();
    if (look_.kind != TypeTokenKind::Equals)
        return true;
    advance();
    if (look_.kind != TypeTokenKind::Ident)
        return syntaxError();
    takeNodes(1);
    advance();
    return true;
}

bool TypeParser::parseFlags(TypeDefinition& definition)
{
    if (look_.kind != TypeTokenKind::Typeflags)
        return true;
    advance();
    int items = 0;
    while (look_.kind == TypeTokenKind::Ident)
    {
        if (!pushItems(1))
            return false;
        ++items;
        if (takeNodes(2))
            definition.flags.push_back(look_.text);
        advance();
    }
    // The items leave the stack count only when the list is complete, so a long list can overflow
    // although it doesn't nest.
    depth_ -= items;
    return expect(TypeTokenKind::Semicolon);
}

bool TypeParser::parseAttributes(TypeDefinition& definition)
{
    if (look_.kind != TypeTokenKind::OpenBrace)
        return true;
    advance();
    int items = 0;
    while (look_.kind == TypeTokenKind::Ident)
    {
        TypeAttribute attribute;
        attribute.name = look_.text;
        advance();
        if (!expect(TypeTokenKind::Equals))
            return false;
        if (look_.kind != TypeTokenKind::Ident && look_.kind != TypeTokenKind::Number &&
            look_.kind != TypeTokenKind::String)
            return syntaxError();
        // Number and text are both copied whatever the token kind, so a reader of the value has to
        // look at kind first.
        attribute.value.kind = look_.kind;
        attribute.value.number = look_.number;
        attribute.value.text = look_.text;
        advance();
        if (!expect(TypeTokenKind::Semicolon) || !pushItems(1))
            return false;
        ++items;
        if (takeNodes(4))
            definition.attributes.push_back(std::move(attribute));
    }
    depth_ -= items;
    return expect(TypeTokenKind::CloseBrace);
}

// Checks a picture of the form string, hash, number and adds its three nodes to the caller's sum;
// its contents aren't stored.
bool TypeParser::parsePicture(int& nodes)
{
    if (!expect(TypeTokenKind::String) || !expect(TypeTokenKind::Hash) || !expect(TypeTokenKind::Number))
        return false;
    nodes += 3;
    return true;
}

bool TypeParser::parseFrame(TypeDefinition& definition)
{
    TypeFrameLine frame;
    if (look_.kind != TypeTokenKind::Ident)
        return syntaxError();
    frame.orientation = look_.text;
    advance();
    if (look_.kind != TypeTokenKind::Number)
        return syntaxError();
    frame.variant = look_.number;
    advance();
    if (!expect(TypeTokenKind::Colon))
        return false;
    int words = 0;
    while (look_.kind == TypeTokenKind::Ident)
    {
        if (!pushItems(1))
            return false;
        ++words;
        frame.words.push_back(look_.text);
        advance();
    }
    depth_ -= words;
    // Three nodes for the head, two per word and two more, before the pictures: two words and one
    // picture make 3 + 4 + 2 + 3 = 12, a second picture 15.
    int nodes = 3 + 2 * words + 2;
    if (!expect(TypeTokenKind::Colon) || !parsePicture(nodes))
        return false;
    if (look_.kind == TypeTokenKind::Colon)
    {
        advance();
        if (!parsePicture(nodes))
            return false;
    }
    // Unlike the words, this item isn't taken off again: frame lines add up in depth_ until parse
    // resets it for the next definition.
    if (!expect(TypeTokenKind::Semicolon) || !pushItems(1))
        return false;
    // The line is charged as a whole, so a frame over the budget is left out entirely while
    // parsing goes on.
    if (takeNodes(nodes))
        definition.frames.push_back(std::move(frame));
    return true;
}

// Canons are checked for syntax and limits, but nothing of them is stored. The keyword may stand
// without an entry after it.
bool TypeParser::parseCanons()
{
    if (look_.kind != TypeTokenKind::Canons)
        return true;
    advance();
    while (look_.kind == TypeTokenKind::Probability)
        if (!parseCanon())
            return false;
    return true;
}

bool TypeParser::parseCanon()
{
    advance(); // "probability"
    if (!expect(TypeTokenKind::Equals) || !expect(TypeTokenKind::Number))
        return false;
    if (look_.kind == TypeTokenKind::Comma)
    {
        advance();
        if (look_.kind != TypeTokenKind::Sym1 && look_.kind != TypeTokenKind::Sym2)
            return syntaxError();
        advance();
    }
    // This item stays counted after the canon ends, whereas its cells and rows are taken off
    // again.
    if (!pushItems(1))
        return false;
    takeNodes(4);
    int rows = 0;
    do
    {
        int cells = 0;
        do
        {
            // A cell is either an identifier with a number, for four nodes, or three dots, for
            // two. A row of two identifier cells and one dotted cell costs 4 + 4 + 2, plus 1 for
            // its end, so 11.
            if (look_.kind == TypeTokenKind::Ident)
            {
                advance();
                if (!expect(TypeTokenKind::Number))
                    return false;
                takeNodes(4);
            }
            else if (look_.kind == TypeTokenKind::Dot)
            {
                for (int dot = 0; dot < 3; ++dot)
                    if (!expect(TypeTokenKind::Dot))
                        return false;
                takeNodes(2);
            }
            else
                return syntaxError();
            if (!pushItems(1))
                return false;
            ++cells;
        } while (look_.kind == TypeTokenKind::Ident || look_.kind == TypeTokenKind::Dot);
        // The cells are released before the row itself is counted, so a finished row takes one
        // place however wide it was.
        depth_ -= cells;
        if (!expect(TypeTokenKind::Semicolon) || !pushItems(1))
            return false;
        ++rows;
        takeNodes(1);
    } while (look_.kind == TypeTokenKind::Ident || look_.kind == TypeTokenKind::Dot);
    depth_ -= rows;
    return true;
}
