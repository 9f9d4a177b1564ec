/// @file Parser of the type definition language: the type files as one token stream,
/// parsed into one definition per type, with recovery at the next "typename".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "world/typeScanner.h"

/// Where the type files come from, in stream order.
class TypeFileSource
{
public:
    virtual ~TypeFileSource() = default;
    virtual int fileCount() const = 0;
    /// The type name of file `index` (used in messages).
    virtual const char* fileName(int index) const = 0;
    /// The whole text of file `index`; false when it is missing.
    virtual bool load(int index, std::string& text) = 0;
};

/// Reports one language error: the trace line "Parse error %s on line %d of %s" and a
/// failed assertion "false"; loading goes on.
void reportTypeError(const char* message, int line, const char* fileName);

/// The token stream over all files of a source: each file is read whole when the
/// previous one is exhausted; line numbers start again at 0 in every file.
/// Unknown characters are reported here and never reach the parser.
class TypeTokenStream
{
public:
    explicit TypeTokenStream(TypeFileSource& source) : source_(source) {}

    /// The next token; End (with file = fileCount) after the last file.
    TypeToken next();
    const char* fileName(int index) const;

private:
    bool openNext();

    TypeFileSource& source_;
    int file_ = -1;
    std::string text_;
    TypeScanner scanner_{nullptr, 0};
    bool open_ = false;
};

struct TypeValue
{
    TypeTokenKind kind = TypeTokenKind::Number; ///< Ident, Number or String
    float number = 0.0f;
    std::string text;
};

struct TypeAttribute
{
    std::string name;
    TypeValue value;
};

struct TypeFrameLine
{
    std::string orientation;
    float variant = 0.0f;
    std::vector<std::string> words; ///< frame flag and marker words
};

/// What the interpreter uses of one definition (the name after "typename", the
/// constructor clause, picture references and canons are checked, not kept).
struct TypeDefinition
{
    std::string name;
    std::vector<std::string> flags;
    std::vector<TypeAttribute> attributes;
    std::vector<TypeFrameLine> frames;
};

constexpr int MAX_TYPE_PARSE_NODES = 10000; ///< tree nodes of one definition
constexpr int MAX_TYPE_PARSE_DEPTH = 10000; ///< parser stack entries

/// Receives each finished (or abandoned) definition together with the file index of
/// the token that followed it.
using TypeDefinitionHandler = std::function<void(TypeDefinition& definition, int nextTokenFile)>;

class TypeParser
{
public:
    TypeParser(TypeTokenStream& tokens, TypeDefinitionHandler handler)
        : tokens_(tokens), handler_(std::move(handler))
    {
    }

    /// Parses the whole stream: 0 at its end, 2 when the parser stack overflowed (the
    /// rest of the stream is left unread).
    int parse();

private:
    void advance() { look_ = tokens_.next(); }
    bool expect(TypeTokenKind kind);
    bool syntaxError();
    bool skipToTypename(int& typenameFile);
    bool takeNodes(int count);
    bool pushItems(int count);

    bool parseBody(TypeDefinition& definition);
    bool parseConstructor();
    bool parseFlags(TypeDefinition& definition);
    bool parseAttributes(TypeDefinition& definition);
    bool parseFrame(TypeDefinition& definition);
    bool parsePicture(int& nodes);
    bool parseCanons();
    bool parseCanon();

    TypeTokenStream& tokens_;
    TypeDefinitionHandler handler_;
    TypeToken look_;
    int nodes_ = 0;
    int depth_ = 0;
    bool nodeLimitReported_ = false;
    bool overflow_ = false;
};
