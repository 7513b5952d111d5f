/*
 * Lists the names that C++ headers declare for their users and compares them with the tables of a
 * documentation page. Tokenize splits the text into tokens and macros; Parser then walks the
 * tokens with one shared position, nesting a scope for each namespace or class, and recognises
 * declarations by their shape alone, without types or name lookup. Macros defined as empty must be
 * known before the parse, because their uses are dropped from the tokens first. ReadPage turns the
 * page into rows, and Compare checks rows and declarations against each other in both directions,
 * returning each difference as a line of text.
 */
#include "HeaderScan.h"

#include <cctype>
#include <sstream>

namespace surface
{
namespace
{
enum class Kind
{
    Ident,
    Number,
    Text, // a string or character literal
    Punct,
};

struct Token
{
    Kind kind;
    std::string text;
    int line;
};

struct Macro
{
    std::string name;
    int line;
    bool functionLike;
    // Defined with no replacement text; stays false for a function-like macro, whose body is not
    // looked at.
    bool empty;
};

// The cast matters: the character functions are undefined for a negative char other than EOF,
// which a UTF-8 byte can be where char is signed.
bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A preprocessor line (continuations joined): a #define is a macro; the rest is not read.
void ReadDirective(const std::string& directive, int line, std::vector<Macro>& macros)
{
    std::size_t i = 0;
    auto skipSpace = [&]
    {
        while (i < directive.size() && std::isspace(static_cast<unsigned char>(directive[i])))
            ++i;
    };
    skipSpace();
    std::size_t start = i;
    while (i < directive.size() && IsIdentChar(directive[i]))
        ++i;
    // Conditionals are dropped here like the other directives, so the declarations of every #if
    // and #else branch end up in the token list.
    if (directive.compare(start, i - start, "define") != 0)
        return;
    skipSpace();
    start = i;
    while (i < directive.size() && IsIdentChar(directive[i]))
        ++i;
    if (i == start)
        return;
    Macro macro{directive.substr(start, i - start), line, false, false};
    // Tested before blanks are skipped, since only a parenthesis touching the name makes a macro
    // function-like: `#define A(x)` is one, `#define A (1)` is a plain macro.
    macro.functionLike = i < directive.size() && directive[i] == '(';
    if (!macro.functionLike)
    {
        skipSpace();
        // Nothing but blanks after the name. For `#define API // note` the comment was already cut
        // off, the directive reads `define API ` and the macro counts as empty.
        macro.empty = i == directive.size();
    }
    macros.push_back(macro);
}

// Cuts the text into tokens in one pass, keeping the line count for messages. Comments vanish,
// directives go to ReadDirective, and everything else becomes a token. Unclosed comments and
// literals simply run to the end of the text.
void Tokenize(const std::string& text, std::vector<Token>& tokens, std::vector<Macro>& macros)
{
    int line = 1;
    bool lineStart = true; // only blanks since the last line break
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n)
    {
        char c = text[i];
        if (c == '\n')
        {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '/')
        {
            while (i < n && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*')
        {
            i += 2;
            while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/'))
            {
                if (text[i] == '\n')
                    ++line;
                ++i;
            }
            i += 2;
            continue;
        }
        // A '#' later in a line is ordinary punctuation. The flag stays true across blanks and
        // comments and falls with the first real token of the line.
        if (c == '#' && lineStart)
        {
            // Kept apart because continuations advance the count: a macro spread over three lines
            // is reported at its first.
            const int directiveLine = line;
            std::string directive;
            ++i;
            while (i < n && text[i] != '\n')
            {
                if (text[i] == '\\' && i + 1 < n && text[i + 1] == '\n')
                {
                    ++line;
                    i += 2;
                    // The blank keeps the words on both sides of a continuation from running
                    // together.
                    directive += ' ';
                    continue;
                }
                if (text[i] == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*'))
                    break; // a comment ends what the directive says
                directive += text[i++];
            }
            // The rest of a line whose comment ended the directive is skipped by the loop.
            ReadDirective(directive, directiveLine, macros);
            continue;
        }
        lineStart = false;
        if (IsIdentStart(c))
        {
            std::size_t start = i;
            while (i < n && IsIdentChar(text[i]))
                ++i;
            tokens.push_back({Kind::Ident, text.substr(start, i - start), line});
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)))
        {
            std::size_t start = i;
            // Taking the ' of a digit separator here keeps 1'000 in one piece; otherwise the quote
            // would open a character literal and swallow the code after it.
            while (i < n && (IsIdentChar(text[i]) || text[i] == '.' || text[i] == '\''))
                ++i;
            tokens.push_back({Kind::Number, text.substr(start, i - start), line});
            continue;
        }
        if (c == '"' || c == '\'')
        {
            // The quotes stay part of the token's text. The parser compares texts without looking
            // at the kind, so a literal "{" must not equal the bare brace.
            std::size_t start = i++;
            while (i < n && text[i] != c)
            {
                // Steps over the escaped character, so that \" does not end the literal.
                if (text[i] == '\\')
                    ++i;
                else if (text[i] == '\n')
                    ++line;
                ++i;
            }
            ++i;
            tokens.push_back({Kind::Text, text.substr(start, i - start), line});
            continue;
        }
        // Kept whole so that a single ':' can only mean a base list, a bit-field, an access
        // specifier or member initialisers.
        if (c == ':' && i + 1 < n && text[i + 1] == ':')
        {
            tokens.push_back({Kind::Punct, "::", line});
            i += 2;
            continue;
        }
        // Kept whole so that its '>' is not taken for the end of a template argument list.
        if (c == '-' && i + 1 < n && text[i + 1] == '>')
        {
            tokens.push_back({Kind::Punct, "->", line});
            i += 2;
            continue;
        }
        // All other punctuation comes one character at a time. The `>>` that ends two nested
        // template lists therefore arrives as two closing brackets, and `==` as two tokens that
        // ParseGeneric joins again for an operator's name.
        tokens.push_back({Kind::Punct, std::string(1, c), line});
        ++i;
    }
}

// A recursive walk over the tokens. ParseScope loops over the declarations of one scope,
// ParseDeclaration picks the handler by the first words, and namespaces and classes come back to
// ParseScope through EnterBraces. Each handler leaves pos_ just past what it used up, or on the
// '}' that belongs to the enclosing scope.
class Parser
{
public:
    Parser(std::vector<Token> tokens, std::vector<Declared>& out) : t_(std::move(tokens)), out_(out)
    {
    }

    void Run()
    {
        const Scope top{"", "", true, false};
        while (pos_ < t_.size())
        {
            // Returns at the end of the tokens or at a '}' without a partner; the loop passes that
            // brace and goes on, so the rest of the text is still read.
            ParseScope(top);
            ++pos_; // a '}' that closes nothing
        }
    }

private:
    struct Scope
    {
        std::string prefix;    // qualification of the names declared here
        std::string className; // empty outside a class
        // Handed down to nested scopes: inside a private class or an unnamed namespace it is
        // false, and nothing declared further in is recorded.
        bool record;           // names here are public
        bool isClass;
        bool membersPublic = false; // a struct's or union's until an access specifier
    };

    // Checks the range itself, so callers can look several tokens ahead without testing for the
    // end.
    bool At(std::size_t i, const char* text) const { return i < t_.size() && t_[i].text == text; }
    bool IsIdent(std::size_t i) const { return i < t_.size() && t_[i].kind == Kind::Ident; }

    void Record(const std::string& name, int line) { out_.push_back({name, line}); }

    // From an opening bracket to just past its match.
    std::size_t SkipBalanced(std::size_t i) const
    {
        // Counts only brackets of the kind it starts on. An opening bracket without a match yields
        // the end of the tokens, which ends the callers' loops too.
        const std::string open = t_[i].text;
        const std::string close = open == "(" ? ")" : open == "[" ? "]" : open == "{" ? "}" : ">";
        int depth = 0;
        for (; i < t_.size(); ++i)
        {
            if (t_[i].text == open)
                ++depth;
            else if (t_[i].text == close && --depth == 0)
                return i + 1;
            else if (open == "<" && (t_[i].text == "(" || t_[i].text == "{"))
                i = SkipBalanced(i) - 1;
        }
        return t_.size();
    }

    // Past the ';' that ends the declaration at i, skipping brackets.
    std::size_t SkipToSemicolon(std::size_t i) const
    {
        // Starting on a ';' is fine and gives the position after it. Brackets are passed as a
        // whole, so the semicolons inside a body or a lambda do not end the declaration.
        while (i < t_.size() && t_[i].text != ";")
        {
            if (t_[i].text == "}")
                return i; // the scope ends: leave its brace to the scope
            if (t_[i].text == "(" || t_[i].text == "{" || t_[i].text == "[")
                i = SkipBalanced(i);
            else
                ++i;
        }
        return i < t_.size() ? i + 1 : i;
    }

    void ParseScope(Scope scope)
    {
        // Starts private only for `class`. It lives in this call, so a nested class has its own
        // access and the outer one resumes unchanged afterwards.
        std::string access = scope.isClass && !scope.membersPublic ? "private" : "public";
        while (pos_ < t_.size())
        {
            const Token& tok = t_[pos_];
            if (tok.text == "}")
                return;
            if (tok.text == ";")
            {
                ++pos_;
                continue;
            }
            if (scope.isClass &&
                (tok.text == "public" || tok.text == "protected" || tok.text == "private"))
            {
                // An access specifier, also the toolkit's `public slots:`.
                std::size_t colon = pos_ + 1;
                if (At(colon, "slots") || At(colon, "Q_SLOTS"))
                    ++colon;
                if (At(colon, ":"))
                {
                    access = tok.text;
                    pos_ = colon + 1;
                    continue;
                }
            }
            if (scope.isClass && (tok.text == "signals" || tok.text == "Q_SIGNALS") &&
                At(pos_ + 1, ":"))
            {
                access = "public"; // the toolkit's signals are public
                pos_ += 2;
                continue;
            }
            if (scope.isClass && (tok.text == "Q_OBJECT" || tok.text == "Q_GADGET"))
            {
                ++pos_; // the toolkit's markers, without arguments or a ';'
                continue;
            }
            // Protected names are recorded too, since a derived class can use them; only private
            // ones are left out.
            const bool record = scope.record && access != "private";
            const std::size_t before = pos_;
            ParseDeclaration(scope, record);
            // Guarantees that every round uses up at least one token, so the loop cannot hang on
            // input it does not understand.
            if (pos_ == before)
                ++pos_; // a token no declaration starts with
        }
    }

    // ParseScope stops on the closing brace without taking it, which is why it is passed here. At
    // the end of the tokens there is none to pass.
    void EnterBraces(const Scope& inner)
    {
        // pos_ is at '{'
        ++pos_;
        ParseScope(inner);
        if (pos_ < t_.size())
            ++pos_; // '}'
    }

    void ParseDeclaration(const Scope& scope, bool record)
    {
        const std::string& first = t_[pos_].text;
        if (first == "namespace")
        {
            std::size_t i = pos_ + 1;
            std::string name;
            // Joins a nested name such as `a::b` into one, so its contents get the prefix `a::b::`
            // from a single scope.
            while (IsIdent(i) || At(i, "::"))
                name += t_[i++].text;
            if (!At(i, "{"))
            {
                pos_ = SkipToSemicolon(i); // an alias
                return;
            }
            pos_ = i;
            // An unnamed namespace turns recording off, as its names are private to each
            // translation unit.
            Scope inner{scope.prefix + name + "::", "", record && !name.empty(), false};
            EnterBraces(inner);
            return;
        }
        if (first == "extern" && pos_ + 1 < t_.size() && t_[pos_ + 1].kind == Kind::Text &&
            At(pos_ + 2, "{"))
        {
            pos_ += 2;
            // The linkage block adds no qualification, so its contents are read with the enclosing
            // scope itself.
            EnterBraces(scope);
            return;
        }
        if (first == "template" && At(pos_ + 1, "<"))
        {
            // Only the parameter list is passed. The next round of ParseScope sees the class or
            // function behind it as if it were no template.
            pos_ = SkipBalanced(pos_ + 1);
            return; // the templated declaration follows
        }
        if (first == "static_assert")
        {
            pos_ = SkipToSemicolon(pos_);
            return;
        }
        if (first == "using")
        {
            std::size_t i = pos_ + 1;
            if (At(i, "namespace"))
            {
                pos_ = SkipToSemicolon(i);
                return;
            }
            std::string last;
            int line = t_[pos_].line;
            // Keeps the last name before '=' or ';', which serves both forms: `using T = int;`
            // gives T, and `using a::b;` gives b, recorded under the current scope.
            while (i < t_.size() && t_[i].text != "=" && t_[i].text != ";")
            {
                if (t_[i].kind == Kind::Ident)
                {
                    last = t_[i].text;
                    line = t_[i].line;
                }
                if (t_[i].text == "[")
                    i = SkipBalanced(i); // an attribute
                else
                    ++i;
            }
            if (record && !last.empty())
                Record(scope.prefix + last, line);
            pos_ = SkipToSemicolon(pos_);
            return;
        }
        if (first == "typedef")
        {
            ParseTypedef(scope, record);
            return;
        }
        if (first == "friend")
        {
            if (At(pos_ + 1, "class") || At(pos_ + 1, "struct"))
            {
                pos_ = SkipToSemicolon(pos_);
                return;
            }
            // A friend function belongs to the enclosing namespace.
            std::string outer =
                scope.prefix.substr(0, scope.prefix.size() - scope.className.size() - 2);
            ++pos_;
            // Uses the class's own record flag, not the current access, because access specifiers
            // do not apply to friends. The scope passed is no class, so the function is treated
            // like any free one.
            ParseGeneric(Scope{outer, "", scope.record, false}, scope.record);
            return;
        }
        if ((first == "class" || first == "struct" || first == "union") && IsIdent(pos_ + 1))
        {
            std::size_t i = pos_ + 1;
            std::string name = t_[i].text;
            int line = t_[i].line;
            ++i;
            if (At(i, "final"))
                ++i;
            if (At(i, ";"))
            {
                // Nothing is recorded, so a class counts as declared only where its body is.
                pos_ = i + 1; // forward declaration
                return;
            }
            if (At(i, ":") || At(i, "{"))
            {
                // Passes the base list, if any, up to the body.
                while (i < t_.size() && t_[i].text != "{")
                    ++i;
                if (record)
                    Record(scope.prefix + name, line);
                pos_ = i;
                // Members of a struct or union start public; those of a class start private.
                Scope inner{scope.prefix + name + "::", name, record, true, first != "class"};
                EnterBraces(inner);
                // After the body only the ';' is left, or declarators that are passed with it.
                pos_ = SkipToSemicolon(pos_);
                return;
            }
        }
        if (first == "enum")
        {
            ParseEnum(scope, record);
            return;
        }
        // A function-like macro invoked where a declaration starts (DECLARE_DYNAMIC(CWnd)): a
        // declaration starts with a type or a keyword, never with a call of a name in capitals.
        if (IsMacroName(first) && At(pos_ + 1, "(") && !(scope.isClass && first == scope.className))
        {
            // The arguments are passed unread, and the ';' after them is optional because such
            // macros are often written without one. A constructor of a class named all in capitals
            // has the same shape; the condition above lets it through to ParseGeneric.
            pos_ = SkipBalanced(pos_ + 1);
            if (At(pos_, ";"))
                ++pos_;
            return;
        }
        ParseGeneric(scope, record);
    }

    void ParseTypedef(const Scope& scope, bool record)
    {
        std::size_t i = pos_ + 1;
        std::string name;
        int line = t_[pos_].line;
        // Each name outside brackets replaces the one before, so the last one stands: `typedef
        // unsigned char T[4];` goes through unsigned, char and T, passes the brackets and records
        // T.
        while (i < t_.size() && t_[i].text != ";" && t_[i].text != "}")
        {
            if (t_[i].text == "(" && At(i + 1, "*") && IsIdent(i + 2))
            {
                name = t_[i + 2].text; // a pointer to function: typedef R (*NAME)(...)
                line = t_[i + 2].line;
                break;
            }
            if (t_[i].text == "{" || t_[i].text == "[" || t_[i].text == "(")
            {
                i = SkipBalanced(i);
                continue;
            }
            if (t_[i].kind == Kind::Ident)
            {
                name = t_[i].text;
                line = t_[i].line;
            }
            ++i;
        }
        if (record && !name.empty())
            Record(scope.prefix + name, line);
        // Starts again from the keyword, since the loop may have stopped in the middle of a
        // pointer-to-function declarator.
        pos_ = SkipToSemicolon(pos_);
    }

    void ParseEnum(const Scope& scope, bool record)
    {
        std::size_t i = pos_ + 1;
        bool scoped = false;
        if (At(i, "class") || At(i, "struct"))
        {
            // The enumerators of a scoped enum are reached only through its name, so they are not
            // recorded one by one.
            scoped = true;
            ++i;
        }
        std::string name;
        if (IsIdent(i))
        {
            name = t_[i].text;
            if (record)
                Record(scope.prefix + name, t_[i].line);
            ++i;
        }
        // Passes an underlying type such as `: int`.
        while (i < t_.size() && t_[i].text != "{" && t_[i].text != ";")
            ++i;
        if (At(i, "{"))
        {
            const std::size_t end = SkipBalanced(i) - 1;
            bool expectName = true;
            for (++i; i < end; ++i)
            {
                // Only the first name after the brace or a comma is an enumerator. In `A = B | 1,
                // C` the flag is down when B is met, so A and C are recorded; commas within
                // parentheses are jumped over.
                if (expectName && IsIdent(i))
                {
                    // An unscoped enumerator belongs to the scope around the enum: `enum E { A };`
                    // in N gives N::E and N::A.
                    if (record && !scoped)
                        Record(scope.prefix + t_[i].text, t_[i].line);
                    expectName = false;
                }
                else if (t_[i].text == ",")
                {
                    expectName = true;
                }
                else if (t_[i].text == "(" || t_[i].text == "{")
                {
                    i = SkipBalanced(i) - 1;
                }
            }
            i = end + 1;
        }
        pos_ = SkipToSemicolon(i);
    }

    // True for a word without small letters that has at least one capital; digits and underscores
    // are allowed beside it.
    static bool IsMacroName(const std::string& word)
    {
        bool letter = false;
        for (char c : word)
        {
            if (std::islower(static_cast<unsigned char>(c)))
                return false;
            letter = letter || std::isupper(static_cast<unsigned char>(c));
        }
        return letter;
    }

    // Words whose parentheses are not a parameter list. Without this, `decltype(x) f();` would be
    // taken for a function named decltype.
    static bool SkipsParens(const std::string& word)
    {
        return word == "decltype" || word == "noexcept" || word == "alignas" || word == "sizeof" ||
               word == "alignof" || word == "__attribute__" || word == "requires";
    }

    // A function, operator or variable declaration, with a body or initialiser if any.
    void ParseGeneric(const Scope& scope, bool record)
    {
        // Walks forward remembering the latest name until a token shows what was declared: a '('
        // outside template brackets makes that name a function, while ';', '=', '[', '{', ':' or
        // ',' makes it a variable. Template depth matters for the comma and the parenthesis:
        // `std::map<int, int> m;` and `std::function<void(int)> f;` both run on to the ';'.
        std::size_t i = pos_;
        int angle = 0;
        std::string lastIdent;
        int lastLine = t_[i].line;
        bool afterScope = false; // the last name was qualified (a member defined outside)
        bool destructor = false;
        while (i < t_.size())
        {
            const Token& tok = t_[i];
            if (tok.text == "[" && At(i + 1, "["))
            {
                i = SkipBalanced(i); // an attribute
                continue;
            }
            if (tok.text == ";" || tok.text == "}" || tok.text == "=" || tok.text == "[" ||
                (tok.text == "{" && angle == 0) || (tok.text == ":" && angle == 0) ||
                (tok.text == "," && angle == 0))
            {
                // A variable or data member (or a bit-field, or several declarators).
                if (!scope.isClass && record && !lastIdent.empty() && !afterScope)
                    Record(scope.prefix + lastIdent, lastLine);
                if (tok.text == "{")
                    i = SkipBalanced(i);
                pos_ = SkipToSemicolon(i);
                return;
            }
            if (tok.kind == Kind::Ident && tok.text == "operator")
            {
                std::string name = "operator";
                std::size_t j = i + 1;
                // The call operator is handled first, because its own "()" would otherwise be
                // taken for the parameter list.
                if (At(j, "(") && At(j + 1, ")"))
                {
                    name += "()";
                    j += 2;
                }
                else if (j < t_.size() && t_[j].kind == Kind::Punct)
                {
                    // Joins the single characters of a symbol: '=' and '=' give `operator==`, '['
                    // and ']' give `operator[]`.
                    while (j < t_.size() && t_[j].kind == Kind::Punct && t_[j].text != "(")
                        name += t_[j++].text;
                }
                else
                {
                    // A conversion or a named operator: `operator const char*()` gives "operator
                    // const char*", with a blank before each word.
                    while (j < t_.size() && t_[j].text != "(")
                    {
                        if (t_[j].kind == Kind::Ident)
                            name += " ";
                        name += t_[j++].text;
                    }
                }
                FinishFunction(scope, record && !afterScope, name, tok.line, j);
                return;
            }
            if (tok.kind == Kind::Ident && SkipsParens(tok.text) && At(i + 1, "("))
            {
                i = SkipBalanced(i + 1);
                continue;
            }
            if (tok.text == "<")
            {
                ++angle;
            }
            else if (tok.text == ">")
            {
                --angle;
            }
            else if (tok.text == "(" && angle == 0)
            {
                if (At(i + 1, "*") || At(i + 1, "&"))
                {
                    // A pointer to function: R (*name)(...)
                    std::size_t j = i + 2;
                    if (IsIdent(j) && !scope.isClass && record)
                        Record(scope.prefix + t_[j].text, t_[j].line);
                    pos_ = SkipToSemicolon(i);
                    return;
                }
                // Constructors and destructors are not recorded; the class's own entry stands for
                // them.
                const bool special =
                    destructor || (scope.isClass && lastIdent == scope.className) || afterScope;
                FinishFunction(scope, record && !special && !lastIdent.empty(), lastIdent, lastLine,
                               i);
                return;
            }
            else if (tok.text == "(")
            {
                // Parentheses within template arguments, such as the signature in std::function,
                // are no parameter list.
                i = SkipBalanced(i);
                continue;
            }
            else if (tok.kind == Kind::Ident)
            {
                // A leading "::" that opens the declaration only means the global namespace and
                // does not count. In `std::string Name();` the flag is set at string and cleared
                // again at Name, so Name is recorded; in `int C::f()` it is still set at the
                // parenthesis.
                afterScope = i > 0 && t_[i - 1].text == "::" && i - 1 > pos_;
                destructor = i > 0 && t_[i - 1].text == "~";
                lastIdent = tok.text;
                lastLine = tok.line;
            }
            ++i;
        }
        pos_ = i;
    }

    // i is at the '(' of the parameters of the function `name`.
    void FinishFunction(const Scope& scope, bool record, const std::string& name, int line,
                        std::size_t i)
    {
        // Reads on past qualifiers, `= 0`, a trailing return type or member initialisers to the
        // end of the declaration. Recording waits until then, because `= delete` comes after the
        // parameters and a deleted function is not offered to callers.
        i = SkipBalanced(i);
        bool deleted = false;
        bool initList = false;
        while (i < t_.size())
        {
            const std::string& text = t_[i].text;
            if (text == ";" || text == "}")
                break;
            if (text == "=" && At(i + 1, "delete"))
                deleted = true;
            if (text == ":" && !initList)
            {
                initList = true; // a constructor's member initialisers: the body follows ')' or '}'
                ++i;
                continue;
            }
            if (text == "{")
            {
                // Tells a braced initialiser from the body by the token before it. In `C() :
                // a_(1), b_{2} {}` the first brace follows the name b_ and is jumped over; the
                // second follows '}' and is the body.
                const bool body = !initList || t_[i - 1].text == ")" || t_[i - 1].text == "}";
                i = SkipBalanced(i);
                if (body)
                    break;
                continue;
            }
            if (text == "(" || text == "[")
            {
                i = SkipBalanced(i);
                continue;
            }
            ++i;
        }
        if (record && !deleted)
            Record(scope.prefix + name, line);
        // Takes the ';' of a plain declaration, or a stray one after a body.
        if (At(i, ";"))
            ++i;
        pos_ = i;
    }

    std::vector<Token> t_;
    // The caller's list, held by reference, so it must outlive the parser.
    std::vector<Declared>& out_;
    std::size_t pos_ = 0;
};

// Scans one header with a given set of empty macros. The macros it defines come first in the
// result, without a prefix since they have no scope, followed by the declarations in the order
// they are met.
std::vector<Declared> Scan(const std::string& text, const std::set<std::string>& emptyMacros,
                           std::vector<Macro>* macrosOut)
{
    std::vector<Token> tokens;
    std::vector<Macro> macros;
    Tokenize(text, tokens, macros);
    std::vector<Token> kept;
    for (Token& token : tokens)
    {
        // Without this, `class API Foo {` would be read as a class named API with no body behind
        // it, and the members of Foo would be lost.
        if (token.kind == Kind::Ident && emptyMacros.count(token.text))
            continue;
        kept.push_back(std::move(token));
    }
    std::vector<Declared> out;
    for (const Macro& macro : macros)
        out.push_back({macro.name, macro.line});
    Parser(std::move(kept), out).Run();
    if (macrosOut)
        *macrosOut = macros;
    return out;
}

std::set<std::string> EmptyMacros(const std::vector<Macro>& macros)
{
    std::set<std::string> names;
    for (const Macro& macro : macros)
        if (macro.empty)
            names.insert(macro.name);
    return names;
}

std::string Trim(const std::string& text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

// `x` alone (one pair of backticks around the whole text): x; otherwise empty.
std::string InBackticks(const std::string& text)
{
    if (text.size() < 3 || text.front() != '`' || text.back() != '`')
        return {};
    std::string inner = text.substr(1, text.size() - 2);
    // Turns down a cell such as `a`, `b`, which starts and ends with a backtick but holds two
    // names.
    if (inner.find('`') != std::string::npos)
        return {};
    return inner;
}
} // namespace

// Tokenizes once only to learn the header's own empty macros; Scan then reads the text again with
// them. Macros from other headers are unknown here, which is what ScanHeaders is for.
std::vector<Declared> ScanHeader(const std::string& text)
{
    std::vector<Token> tokens;
    std::vector<Macro> macros;
    Tokenize(text, tokens, macros);
    return Scan(text, EmptyMacros(macros), nullptr);
}

std::map<std::string, std::vector<Declared>>
ScanHeaders(const std::map<std::string, std::string>& headers)
{
    // Collected over all headers before any is scanned, because an empty macro is often defined in
    // one header and used in another.
    std::set<std::string> empty;
    for (const auto& [path, text] : headers)
    {
        std::vector<Token> tokens;
        std::vector<Macro> macros;
        Tokenize(text, tokens, macros);
        for (const std::string& name : EmptyMacros(macros))
            empty.insert(name);
    }
    std::map<std::string, std::vector<Declared>> out;
    for (const auto& [path, text] : headers)
        out[path] = Scan(text, empty, nullptr);
    return out;
}

Page ReadPage(const std::string& text)
{
    Page page;
    std::istringstream in(text);
    std::string line;
    std::string header;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        // A level-two heading ends the current section, so rows below it belong to no header until
        // the next "### ". The blank in the pattern keeps "### " lines from matching here.
        if (line.rfind("## ", 0) == 0)
        {
            header.clear();
            continue;
        }
        if (line.rfind("### ", 0) == 0)
        {
            // A heading that is not one name in backticks gives an empty header, and the rows
            // under it are reported.
            header = InBackticks(Trim(line.substr(4)));
            continue;
        }
        if (line.empty() || line[0] != '|')
            continue;
        const std::size_t bar = line.find('|', 1);
        if (bar == std::string::npos)
            continue;
        // The first cell only: for "| `N::f` | text |" the second bar is at 9, the cut gives "
        // `N::f` " and the name is N::f.
        const std::string name = InBackticks(Trim(line.substr(1, bar - 1)));
        if (name.empty())
            continue; // a table's heading or rule, or a table that lists no calls
        if (header.empty())
        {
            page.problems.push_back("line " + std::to_string(number) + ": `" + name +
                                    "` is listed outside a header's section (### `path`)");
            continue;
        }
        page.rows.push_back({header, name, number});
    }
    return page;
}

// First checks each row against the headers, then each declared name against the rows. A name
// listed under the wrong header shows up in both passes: as not declared there, and as missing
// from its own section. An empty result means that page and headers agree.
std::vector<std::string> Compare(const std::map<std::string, std::vector<Declared>>& declared,
                                 const Page& page, const std::string& pageName)
{
    std::vector<std::string> problems;
    for (const std::string& problem : page.problems)
        problems.push_back(pageName + ": " + problem);

    std::map<std::string, std::map<std::string, int>> listed; // header -> name -> line
    std::set<std::string> unknownHeaders;
    for (const Listed& row : page.rows)
    {
        const std::string where = pageName + ":" + std::to_string(row.line);
        if (!declared.count(row.header))
        {
            // One message per unknown section, at its first row, however many rows it has.
            if (unknownHeaders.insert(row.header).second)
                problems.push_back(where + ": the section " + row.header +
                                   " names no public header of the platform (a header in an "
                                   "internal/ folder is not listed)");
            continue;
        }
        // The line of the first row is kept, so a repeated one can point back to it.
        auto [it, fresh] = listed[row.header].emplace(row.name, row.line);
        if (!fresh)
        {
            problems.push_back(where + ": `" + row.name + "` is listed twice under " + row.header +
                               " (first at line " + std::to_string(it->second) + ")");
            continue;
        }
        bool found = false;
        for (const Declared& d : declared.at(row.header))
            found = found || d.name == row.name;
        if (found)
            continue;
        // Names the headers that do declare it, to show where the row belongs. Looking for the
        // path in the text so far keeps overloads from adding the same header again.
        std::string elsewhere;
        for (const auto& [path, names] : declared)
            for (const Declared& d : names)
                if (d.name == row.name && elsewhere.find(path) == std::string::npos)
                    elsewhere += (elsewhere.empty() ? "" : ", ") + path;
        problems.push_back(where + ": `" + row.name + "` is listed under " + row.header +
                           ", which does not declare it" +
                           (elsewhere.empty() ? std::string(" (no public header does)")
                                              : " (declared in " + elsewhere + ")"));
    }

    for (const auto& [path, names] : declared)
    {
        std::set<std::string> seen;
        for (const Declared& d : names)
        {
            if (!seen.insert(d.name).second)
                continue; // overloads: one row
            // A header with no section at all is handled like one that lacks the row, so each of
            // its names is reported.
            const auto section = listed.find(path);
            if (section != listed.end() && section->second.count(d.name))
                continue;
            problems.push_back(path + ":" + std::to_string(d.line) + ": `" + d.name +
                               "` is declared there but " + pageName +
                               " does not list it: add the row | `" + d.name +
                               "` | what it does | under ### `" + path + "`");
        }
    }
    return problems;
}
} // namespace surface
