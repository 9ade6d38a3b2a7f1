#pragma once

#include "provisioning/bytes/secret.h"

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// A statement as the connection sends it, and the values that fill the marks of its text. Only the text helpers
// below make them: a statement's bytes are the tool's own texts, made Windows-1250 (or kept UTF-8 for a utf8mb4
// connection), each mark ({table}, {name}, ...) filled with a value of the kind the mark takes.
namespace bolvexa {

class MarkValue;

// A statement's bytes as they are sent.
class Statement {
public:
    const std::string& bytes() const noexcept { return bytes_; }
    // Overwrites the bytes, for a statement that held a password.
    void wipe() noexcept { bolvexa::wipe(bytes_); }
    friend bool operator==(const Statement&, const Statement&) = default;

private:
    explicit Statement(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;

    friend Statement statementText(std::string_view utf8Text);
    friend Statement filledStatement(std::string_view utf8Text, std::initializer_list<MarkValue> values);
    friend Statement filledUtf8Statement(std::string_view utf8Text, std::initializer_list<MarkValue> values);
    friend Statement keptDefinitionStatement(std::string_view bytes);
};

// A name as a statement writes it: in backticks, or a database's name and a table's, each in backticks, joined by a
// full stop.
class Identifier {
public:
    const std::string& bytes() const noexcept { return bytes_; }

private:
    explicit Identifier(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;

    friend Identifier quotedIdentifier(std::string_view name);
    friend Identifier qualified(const Identifier& database, const Identifier& name);
};

// A single-quoted, escaped string literal (or NULL, or a binary string). It may hold a password, so it cannot be
// copied and is wiped when it goes away.
class Literal {
public:
    std::string_view view() const noexcept { return bytes_.view(); }

private:
    explicit Literal(std::string&& bytes) : bytes_(std::move(bytes)) {}
    Secret bytes_;

    friend Literal quotedLiteral(std::string_view bytes, bool noBackslashEscapes);
    friend Literal nullLiteral();
    friend Literal binaryLiteral(const Literal& literal);
};

// A count, a bound or a session's number, written in decimal.
class Number {
public:
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>) Number(Integer value)
        : bytes_(std::to_string(value)) {}
    const std::string& bytes() const noexcept { return bytes_; }

private:
    std::string bytes_;
};

// A part of a statement made of the tool's own texts filled in, such as the moves of one RENAME TABLE.
class Fragment {
public:
    const std::string& bytes() const noexcept { return bytes_; }
    bool empty() const noexcept { return bytes_.empty(); }

private:
    explicit Fragment(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;

    friend Fragment filledFragment(std::string_view utf8Text, std::initializer_list<MarkValue> values);
    friend Fragment listed(const std::vector<Fragment>& parts);
};

// A mark of the statement texts, as written in them, and the kind of value that fills it.
template <typename Value> struct Mark { std::string_view text; };

// Every mark of the statement texts, each with the kind of value it takes.
namespace marks {
// Names: of a table, of one of the tool's databases, of a column.
inline constexpr Mark<Identifier> table{"{table}"};
inline constexpr Mark<Identifier> database{"{database}"};
inline constexpr Mark<Identifier> schema{"{schema}"};
inline constexpr Mark<Identifier> copy{"{copy}"};
inline constexpr Mark<Identifier> build{"{build}"};
inline constexpr Mark<Identifier> expected{"{expected}"};
inline constexpr Mark<Identifier> key{"{key}"};
// String literals: names compared with, the login, the password, the settings and texts of a kept definition, the
// account and privilege of a kept grant.
inline constexpr Mark<Literal> name{"{name}"};
inline constexpr Mark<Literal> tableName{"{table_name}"};
inline constexpr Mark<Literal> login{"{login}"};
inline constexpr Mark<Literal> password{"{password}"};
inline constexpr Mark<Literal> kind{"{kind}"};
inline constexpr Mark<Literal> charset{"{charset}"};
inline constexpr Mark<Literal> collation{"{collation}"};
inline constexpr Mark<Literal> definition{"{definition}"};
inline constexpr Mark<Literal> sqlMode{"{sql_mode}"};
inline constexpr Mark<Literal> timeZone{"{time_zone}"};
inline constexpr Mark<Literal> bytes{"{bytes}"};
inline constexpr Mark<Literal> host{"{host}"};
inline constexpr Mark<Literal> privilege{"{privilege}"};
// Numbers: a bound on rows, seconds of a lock wait, a session's id.
inline constexpr Mark<Number> limit{"{limit}"};
inline constexpr Mark<Number> seconds{"{seconds}"};
inline constexpr Mark<Number> session{"{session}"};
// The moves of a RENAME TABLE.
inline constexpr Mark<Fragment> moves{"{moves}"};
} // namespace marks

// A mark and the value that fills it; the value must be of the mark's kind, or the filling does not compile. The
// value's bytes are read where the statement is made, so it must live as long as the full expression that makes it.
class MarkValue {
public:
    template <typename Value>
    MarkValue(const Mark<Value>& mark, const std::type_identity_t<Value>& value)
        : mark_(mark.text), bytes_(bytesOf(value)) {}

    std::string_view mark() const noexcept { return mark_; }
    std::string_view bytes() const noexcept { return bytes_; }

private:
    static std::string_view bytesOf(const Literal& value) { return value.view(); }
    template <typename Value> static std::string_view bytesOf(const Value& value) { return value.bytes(); }

    std::string_view mark_;
    std::string_view bytes_;
};

// A UTF-8 statement text of the tool's as it is sent: Windows-1250 bytes, every line followed by CR LF. A text that
// holds a mark is refused (std::logic_error): it must be filled.
Statement statementText(std::string_view utf8Text);

// A statement text of sql:: as it is sent, with each mark replaced by its value. The values go in after the text is
// made Windows-1250, so that a name read from the server reaches it unchanged. A mark of the text without a value,
// or a value for a mark the text does not have, is a fault of the tool and raises std::logic_error before anything
// is sent.
Statement filledStatement(std::string_view utf8Text, std::initializer_list<MarkValue> values);

// The same for a connection whose character set is utf8mb4: the text stays UTF-8, and so must the values.
Statement filledUtf8Statement(std::string_view utf8Text, std::initializer_list<MarkValue> values);

// A definition that a drop kept (a view, routine, event or trigger) as the server gave it, sent back unchanged. It is
// the one text sent that is not the tool's own: the server wrote it, and the restore sends its bytes as they were
// kept, on the utf8mb4 connection or in the definition's own character set, with no line ends added and no marks.
Statement keptDefinitionStatement(std::string_view bytes);

// A name read from the server (Windows-1250 bytes, any characters) as an identifier: in backticks, with a backtick
// inside doubled, so that no name can end the identifier early.
Identifier quotedIdentifier(std::string_view name);

// A name in a database: database.name.
Identifier qualified(const Identifier& database, const Identifier& name);

// A single-quoted string literal holding the bytes, escaped byte by byte: backslash escapes, or under
// NO_BACKSLASH_ESCAPES doubled quotes alone. The connection makes one for its session's SQL mode (quoteString).
Literal quotedLiteral(std::string_view bytes, bool noBackslashEscapes = false);

// NULL, for a value that is not there.
Literal nullLiteral();

// The literal read as a binary string: its bytes as they are, in no character set.
Literal binaryLiteral(const Literal& literal);

// A part of a statement text (in Windows-1250, no line end added) with its marks filled in, refused as
// filledStatement refuses.
Fragment filledFragment(std::string_view utf8Text, std::initializer_list<MarkValue> values);

// The parts that are not empty, ", " between them.
Fragment listed(const std::vector<Fragment>& parts);

} // namespace bolvexa
