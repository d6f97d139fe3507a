/*
 * Parses one line of a keyword-based statement language into a Statement whose operands are Expr
 * trees, and returns any error as a code plus the offending text. ParseStatement strips a trailing
 * comment, recognises block words and fixed phrases by prefix, and then runs the Lexer from just
 * past the recognised words into the Parser's token vector. The Parser is a recursive-descent
 * parser over that vector, with one method per precedence level. It keeps only the first error it
 * meets, and finish copies that error into the result. Depth and node limits bound the work a
 * single line can cause, and the optional name check lets names contain "-" or ".".
 */
#include "core/language/statement_parser.h"

#include <QStringList>

#include <initializer_list>

namespace stmtlang {

namespace {

// Limits that keep a hostile line from exhausting the stack or the memory.
constexpr int kMaxDepth = 64;
// Counted over every node a Parser creates through node(); the 513th node fails the whole line
// with kTooLarge.
constexpr int kMaxNodes = 512;
// 360000 seconds, which is 100 hours; parseDuration rejects any longer wait or switch-on time.
constexpr double kMaxDurationSeconds = 100.0 * 3600.0;

// pos and end are half-open offsets into the lexed string. text is the exact source slice, except
// for Text tokens, which carry the content between the quotes. number holds the value of a Number
// and the total seconds of a Time.
struct Token
{
    enum Kind { End, Name, Number, Time, Text, Op, LParen, RParen, Comma, Dot, Assign, Bad };
    Kind kind = End;
    QString text;
    qsizetype pos = 0;
    qsizetype end = 0;
    double number = 0;
    bool valid = true; // Time: minutes and seconds below 60
};

// isLetterOrNumber accepts any Unicode letter or digit, so words with umlauts or ß, such as
// "größer", lex as one name.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isDigit(QChar c)
{
    // Only ASCII digits start a number; any other Unicode digit starts a name instead, through
    // isNameChar.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool same(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Case-insensitive membership test; an empty list yields false.
bool oneOf(QStringView word, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words)
        if (same(word, QStringView(w)))
            return true;
    return false;
}

class Lexer
{
public:
    // Keeps references to the source and the name check, so both must outlive the Lexer. from lets
    // callers skip a leading phrase they have already recognised.
    Lexer(const QString &src, qsizetype from, const NameCheck &known)
        : m_src(src)
        , m_i(from)
        , m_known(known)
    {
    }

    // Splits the text from the start position into tokens; false with code and exp on an
    // unclosed text.
    bool run(std::vector<Token> &out, int &code, QString &exp)
    {
        const qsizetype n = m_src.size();
        while (m_i < n) {
            const QChar c = m_src.at(m_i);
            // Only spaces and tabs are skipped; any other whitespace reaches symbol() and becomes
            // a Bad token.
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                ++m_i;
                continue;
            }
            Token t;
            t.pos = m_i;
            if (c == QLatin1Char('"')) {
                // There are no escapes: a text ends at the very next quote.
                const qsizetype close = m_src.indexOf(QLatin1Char('"'), m_i + 1);
                if (close < 0) {
                    code = kMissingQuote;
                    // Reports everything from the opening quote onward, e.g. `"abc` gives `"abc`.
                    exp = m_src.mid(m_i).trimmed();
                    return false;
                }
                t.kind = Token::Text;
                t.text = m_src.mid(m_i + 1, close - m_i - 1);
                m_i = close + 1;
            } else if (isDigit(c)) {
                number(t);
            } else if (isNameChar(c)) {
                name(t);
            } else {
                symbol(t);
            }
            t.end = m_i;
            // Non-text tokens keep their exact source spelling, so the parser can match operators
            // such as "<=" by text.
            if (t.kind != Token::Text)
                t.text = m_src.mid(t.pos, t.end - t.pos);
            out.push_back(std::move(t));
        }
        // The closing End token has empty text and sits at the string's length. peek() past the
        // end returns it, so look-ahead never runs off the vector.
        Token end;
        end.pos = end.end = n;
        out.push_back(end);
        return true;
    }

private:
    // Returns the first index past the run of digits that starts at i, or i itself when there is
    // no digit there.
    qsizetype digitsFrom(qsizetype i) const
    {
        while (i < m_src.size() && isDigit(m_src.at(i)))
            ++i;
        return i;
    }
    bool digitAt(qsizetype i) const { return i < m_src.size() && isDigit(m_src.at(i)); }

    // Reads one of three shapes starting at a digit: a time such as 7:30, a name that begins with
    // digits, or a number with an optional decimal comma or point.
    void number(Token &t)
    {
        qsizetype j = digitsFrom(m_i);
        if (j < m_src.size() && m_src.at(j) == QLatin1Char(':') && digitAt(j + 1)) {
            // A bare time: hh:mm or hh:mm:ss.
            QList<int> parts;
            parts << m_src.mid(m_i, j - m_i).toInt();
            // Stops after three components, so in "1:2:3:4" the trailing ":4" is left for the next
            // token, where a lone ":" becomes Bad.
            while (j < m_src.size() && m_src.at(j) == QLatin1Char(':') && digitAt(j + 1)
                && parts.size() < 3) {
                const qsizetype k = digitsFrom(j + 1);
                // A component longer than two digits is stored as 99 so that it fails the below-60
                // check, e.g. "7:300".
                parts << (k - j - 1 > 2 ? 99 : m_src.mid(j + 1, k - j - 1).toInt());
                j = k;
            }
            t.kind = Token::Time;
            // The hour may have at most two digits but is not capped at 24. A missing seconds part
            // reads as 0 through value(), e.g. "7:30" gives 7*3600 + 30*60 = 27000.
            t.valid = m_src.mid(m_i, digitsFrom(m_i) - m_i).size() <= 2 && parts.value(1) < 60
                && parts.value(2) < 60;
            t.number = parts.value(0) * 3600.0 + parts.value(1) * 60.0 + parts.value(2);
            m_i = j;
            return;
        }
        // Digits followed by a letter or underscore restart the scan as a name from the first
        // digit.
        if (j < m_src.size() && isNameChar(m_src.at(j)) && !isDigit(m_src.at(j))) {
            name(t); // a name that begins with digits, such as "1OG_Licht"
            return;
        }
        // At most one decimal separator, and only when a digit follows it: "2,5" reads as 2.5. In
        // "2." the dot stays behind as a separate Dot token.
        if (j + 1 < m_src.size()
            && (m_src.at(j) == QLatin1Char(',') || m_src.at(j) == QLatin1Char('.'))
            && isDigit(m_src.at(j + 1)))
            j = digitsFrom(j + 1);
        t.kind = Token::Number;
        QString digits = m_src.mid(m_i, j - m_i);
        digits.replace(QLatin1Char(','), QLatin1Char('.'));
        t.number = digits.toDouble();
        m_i = j;
    }

    // Reads the plain run of name characters, then may extend it across "-" or "." when the name
    // check accepts the longer text.
    void name(Token &t)
    {
        qsizetype j = m_i;
        while (j < m_src.size() && isNameChar(m_src.at(j)))
            ++j;
        // A name may carry "-" or "." when the joined text names an object or variable;
        // the longest such name wins.
        if (m_known) {
            // Collects up to 16 candidate ends, one after each joined segment. In
            // "Licht-Flur.Status" the candidates end after "Licht-Flur" and after
            // "Licht-Flur.Status".
            QList<qsizetype> ends;
            qsizetype k = j;
            while (k + 1 < m_src.size()
                && (m_src.at(k) == QLatin1Char('-') || m_src.at(k) == QLatin1Char('.'))
                && isNameChar(m_src.at(k + 1)) && ends.size() < 16) {
                k += 1;
                while (k < m_src.size() && isNameChar(m_src.at(k)))
                    ++k;
                ends << k;
            }
            // Tries the longest candidate first. If only "Licht-Flur" is known, ".Status" stays
            // behind as Dot and Name tokens. If none is known, the plain name "Licht" remains.
            for (qsizetype e = ends.size() - 1; e >= 0; --e) {
                if (m_known(m_src.mid(m_i, ends[e] - m_i))) {
                    j = ends[e];
                    break;
                }
            }
        }
        t.kind = Token::Name;
        m_i = j;
    }

    void symbol(Token &t)
    {
        const QChar c = m_src.at(m_i);
        // d is the following character, or a null QChar at the end of the string.
        const QChar d = m_i + 1 < m_src.size() ? m_src.at(m_i + 1) : QChar();
        // Advancing before the switch means single-character tokens need no further step.
        ++m_i;
        switch (c.unicode()) {
        case '(':
            t.kind = Token::LParen;
            return;
        case ')':
            t.kind = Token::RParen;
            return;
        case ',':
            t.kind = Token::Comma;
            return;
        case '.':
            t.kind = Token::Dot;
            return;
        case '+':
        case '-':
        case '*':
        case '/':
            t.kind = Token::Op;
            return;
        case ':':
            // ":=" is assignment; a lone ":" is Bad.
            if (d == QLatin1Char('=')) {
                ++m_i;
                t.kind = Token::Assign;
                return;
            }
            t.kind = Token::Bad;
            return;
        case '<':
        case '>':
        case '=':
        case '!':
            // Two-character operators, the faulty ones included, so that they are
            // reported as operators and not as two stray characters.
            if (d == QLatin1Char('=') || d == QLatin1Char('<') || d == QLatin1Char('>'))
                ++m_i;
            // A lone "!" is Bad, while "!=", "==", "=<" and the like are Op tokens; comparison()
            // later rejects those that are not in its table.
            t.kind = (c == QLatin1Char('!') && m_i == t.pos + 1) ? Token::Bad : Token::Op;
            return;
        default:
            t.kind = Token::Bad;
            return;
        }
    }

    const QString &m_src;
    qsizetype m_i;
    const NameCheck &m_known;
};

// Words that can never serve as names; both spellings of "greater" are listed.
const char16_t *const kReserved[]
    = { u"wenn", u"dann", u"sonst", u"endewenn", u"und", u"oder", u"ist", u"gleich", u"ungleich",
          u"nicht", u"groesser", u"größer", u"kleiner", u"zwischen", u"für" };

// A state word directly after an operand forms a StateTest in parseCompare.
const char16_t *const kStateWords[] = { u"eingeschaltet", u"ausgeschaltet", u"geöffnet",
    u"geoeffnet", u"geschlossen", u"verriegelt", u"entriegelt" };

QString canonicalStateWord(const QString &w)
{
    // Folds both spellings of "opened" to the umlaut form and lowercases the rest, e.g.
    // "Geoeffnet" gives "geöffnet" and "GESCHLOSSEN" gives "geschlossen".
    return same(w, u"geoeffnet") ? QStringLiteral("geöffnet") : w.toLower();
}

// Precedence from loosest to tightest: oder, und, a single comparison or zwischen or state test, +
// and -, * and /, unary sign, primary. Tokens are filled in from outside through tokens() before
// any parse call, and m_i indexes the current token.
class Parser
{
public:
    explicit Parser(const QString &src)
        : m_src(src)
    {
    }

    std::vector<Token> &tokens() { return m_toks; }
    int code() const { return m_code; }
    const QString &exp() const { return m_exp; }

    // Only the first error is kept, because an inner failure would otherwise be overwritten by the
    // outer rules that see the null. It returns false so that callers can write `return
    // fail(...)`.
    bool fail(int code, const QString &exp)
    {
        if (m_code == kOk) {
            m_code = code;
            m_exp = exp.trimmed();
        }
        return false;
    }

    const Token &peek(size_t k = 0) const
    {
        const size_t i = m_i + k;
        // Relies on the vector ending in an End token, which Lexer::run always appends on success.
        return i < m_toks.size() ? m_toks[i] : m_toks.back();
    }
    // Returns the current token and advances, but never moves beyond the final End token. The
    // returned references stay valid because the vector is not changed while parsing.
    const Token &next() { return m_toks[m_i < m_toks.size() - 1 ? m_i++ : m_i]; }
    bool atEnd() const { return peek().kind == Token::End; }
    bool isWord(const Token &t, const char16_t *w) const
    {
        return t.kind == Token::Name && same(t.text, QStringView(w));
    }
    // Raw source text between two offsets, used to quote the faulty part in error reports.
    QString span(qsizetype from, qsizetype to) const { return m_src.mid(from, to - from); }
    QString restFrom(const Token &t) const { return m_src.mid(t.pos); }

    // Tells a missing operator or comma apart from a plainly unexpected token when deciding which
    // error to report.
    bool startsOperand(const Token &t) const
    {
        return (t.kind == Token::Name && !IsReservedWord(t.text)) || t.kind == Token::Number
            || t.kind == Token::Text || t.kind == Token::Time || t.kind == Token::LParen;
    }

    // Every node passes through here, so the node limit covers the whole line. A null result
    // already carries kTooLarge.
    std::unique_ptr<Expr> node(Expr::Kind kind, qsizetype pos, qsizetype end)
    {
        if (++m_nodes > kMaxNodes) {
            fail(kTooLarge, span(pos, end));
            return nullptr;
        }
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = pos;
        e->end = end;
        return e;
    }

    // Both operands must be non-null; the new node spans from the left start to the right end.
    std::unique_ptr<Expr> binary(
        Expr::Kind kind, Op op, std::unique_ptr<Expr> l, std::unique_ptr<Expr> r)
    {
        auto e = node(kind, l->pos, r->end);
        if (!e)
            return nullptr;
        e->op = op;
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return e;
    }

    // Depth is counted here and in parseUnary. Parentheses and call arguments recurse through this
    // method, so 65 nested parenthesised groups fail with kTooLarge.
    std::unique_ptr<Expr> parseExpr()
    {
        if (++m_depth > kMaxDepth) {
            fail(kTooLarge, restFrom(peek()));
            return nullptr;
        }
        auto e = parseOr();
        --m_depth;
        return e;
    }

    std::unique_ptr<Expr> parseOr()
    {
        auto left = parseAnd();
        // Left-associative: "a oder b oder c" becomes ((a oder b) oder c). A null from binary()
        // also ends the loop.
        while (left && isWord(peek(), u"oder")) {
            next();
            auto right = parseAnd();
            if (!right)
                return nullptr;
            left = binary(Expr::Kind::Binary, Op::Or, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Expr> parseAnd()
    {
        auto left = parseCompare();
        while (left && isWord(peek(), u"und")) {
            next();
            auto right = parseCompare();
            if (!right)
                return nullptr;
            left = binary(Expr::Kind::Binary, Op::And, std::move(left), std::move(right));
        }
        return left;
    }

    // The comparison operator at the current token; Op::None when there is none, false
    // after reporting a malformed one.
    bool comparison(Op &op)
    {
        op = Op::None;
        const Token &t = peek();
        if (t.kind == Token::Op) {
            static const struct
            {
                const char *text;
                Op op;
            } ops[] = { { "=", Op::Eq }, { "<>", Op::Ne }, { "<", Op::Lt }, { ">", Op::Gt },
                { "<=", Op::Le }, { ">=", Op::Ge } };
            for (const auto &o : ops) {
                if (t.text == QLatin1String(o.text)) {
                    op = o.op;
                    next();
                    return true;
                }
            }
            // A two-character operator outside the table, such as "==" or "=<", is a malformed
            // comparison rather than an arithmetic one.
            if (t.text.size() == 2 || t.text == QLatin1String("!"))
                return fail(kBadComparison, t.text);
            return true; // arithmetic operator: not a comparison
        }
        // "ist gleich" and a bare "ist" mean equal. "ist ungleich" and "ist nicht [gleich]" mean
        // not equal. "ist" followed by größer, kleiner or any operator is rejected.
        if (isWord(t, u"ist")) {
            const qsizetype from = t.pos;
            next();
            const Token &u = peek();
            if (isWord(u, u"gleich")) {
                next();
                op = Op::Eq;
            } else if (isWord(u, u"ungleich")) {
                next();
                op = Op::Ne;
            } else if (isWord(u, u"nicht")) {
                next();
                if (isWord(peek(), u"gleich"))
                    next();
                op = Op::Ne;
            } else if (isWord(u, u"groesser") || isWord(u, u"größer") || isWord(u, u"kleiner")
                || u.kind == Token::Op) {
                return fail(kBadComparison, span(from, u.end));
            } else {
                // A bare "ist" before an operand compares for equality, e.g. "Temp ist 20".
                op = Op::Eq;
            }
            return true;
        }
        // "größer X" and "kleiner X" are strict comparisons. Following them with gleich, als or an
        // operator is rejected rather than read as greater-or-equal.
        if (isWord(t, u"groesser") || isWord(t, u"größer") || isWord(t, u"kleiner")) {
            const bool greater = !isWord(t, u"kleiner");
            const qsizetype from = t.pos;
            next();
            const Token &u = peek();
            if (isWord(u, u"gleich") || isWord(u, u"als") || u.kind == Token::Op)
                return fail(kBadComparison, span(from, u.end));
            op = greater ? Op::Gt : Op::Lt;
            return true;
        }
        // These words are only valid after "ist"; at the start of a comparison they are errors.
        if (isWord(t, u"gleich") || isWord(t, u"ungleich") || isWord(t, u"nicht"))
            return fail(kBadComparison, t.text);
        return true;
    }

    // Allows at most one comparison per level. In "a < b < c" the second "<" is left for the
    // caller, which reports it.
    std::unique_ptr<Expr> parseCompare()
    {
        auto left = parseSum();
        if (!left)
            return nullptr;
        const Token &t = peek();
        // "x zwischen 10 und 20" becomes a Between node with args x, 10, 20. The bounds are parsed
        // by parseSum, so this "und" is consumed here and never read as a logical and.
        if (isWord(t, u"zwischen")) {
            next();
            auto low = parseSum();
            if (!low)
                return nullptr;
            if (!isWord(peek(), u"und")) {
                fail(kBadExpression, span(left->pos, peek().end));
                return nullptr;
            }
            next();
            auto high = parseSum();
            if (!high)
                return nullptr;
            auto e = node(Expr::Kind::Between, left->pos, high->end);
            if (!e)
                return nullptr;
            e->args.push_back(std::move(left));
            e->args.push_back(std::move(low));
            e->args.push_back(std::move(high));
            return e;
        }
        if (t.kind == Token::Name) {
            // e.g. "Fenster geschlossen" becomes a StateTest named "geschlossen" whose single
            // argument is Fenster.
            for (const char16_t *w : kStateWords) {
                if (same(t.text, QStringView(w))) {
                    auto e = node(Expr::Kind::StateTest, left->pos, t.end);
                    if (!e)
                        return nullptr;
                    e->name = canonicalStateWord(t.text);
                    e->args.push_back(std::move(left));
                    next();
                    return e;
                }
            }
        }
        Op op;
        if (!comparison(op))
            return nullptr;
        // Without an operator the operand stands alone.
        if (op == Op::None)
            return left;
        auto right = parseSum();
        if (!right)
            return nullptr;
        return binary(Expr::Kind::Compare, op, std::move(left), std::move(right));
    }

    std::unique_ptr<Expr> parseSum()
    {
        auto left = parseTerm();
        // Left-associative: "10 - 2 - 3" becomes (10 - 2) - 3, which is 5.
        while (left && peek().kind == Token::Op
            && (peek().text == QLatin1String("+") || peek().text == QLatin1String("-"))) {
            const Op op = next().text == QLatin1String("+") ? Op::Add : Op::Sub;
            auto right = parseTerm();
            if (!right)
                return nullptr;
            left = binary(Expr::Kind::Binary, op, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Expr> parseTerm()
    {
        auto left = parseUnary();
        while (left && peek().kind == Token::Op
            && (peek().text == QLatin1String("*") || peek().text == QLatin1String("/"))) {
            const Op op = next().text == QLatin1String("*") ? Op::Mul : Op::Div;
            auto right = parseUnary();
            if (!right)
                return nullptr;
            left = binary(Expr::Kind::Binary, op, std::move(left), std::move(right));
        }
        return left;
    }

    // A unary plus is dropped without creating a node; a minus wraps its operand in a Neg node.
    // Each sign adds one depth level, so a long run of signs also hits kMaxDepth.
    std::unique_ptr<Expr> parseUnary()
    {
        const Token &t = peek();
        if (t.kind == Token::Op && (t.text == QLatin1String("-") || t.text == QLatin1String("+"))) {
            const qsizetype pos = t.pos;
            const bool minus = t.text == QLatin1String("-");
            next();
            if (++m_depth > kMaxDepth) {
                fail(kTooLarge, restFrom(t));
                return nullptr;
            }
            auto operand = parseUnary();
            --m_depth;
            if (!operand || !minus)
                return operand;
            auto e = node(Expr::Kind::Unary, pos, operand->end);
            if (!e)
                return nullptr;
            e->op = Op::Neg;
            e->args.push_back(std::move(operand));
            return e;
        }
        return parsePrimary();
    }

    std::unique_ptr<Expr> parsePrimary()
    {
        const Token &t = peek();
        switch (t.kind) {
        case Token::Number:
        case Token::Text:
        case Token::Time: {
            // A time such as "7:75" lexes as a Time token but is rejected here.
            if (t.kind == Token::Time && !t.valid) {
                fail(kBadExpression, t.text);
                return nullptr;
            }
            auto e = node(t.kind == Token::Number ? Expr::Kind::Number
                    : t.kind == Token::Text       ? Expr::Kind::Text
                                                  : Expr::Kind::Time,
                t.pos, t.end);
            if (!e)
                return nullptr;
            e->number = t.number;
            if (t.kind == Token::Text)
                e->text = t.text;
            next();
            return e;
        }
        case Token::LParen: {
            const Token &open = next();
            auto inner = parseExpr();
            if (!inner)
                return nullptr;
            if (peek().kind != Token::RParen) {
                fail(kMissingParen, restFrom(open));
                return nullptr;
            }
            // No extra node is made for parentheses; the inner node's span widens to include them
            // and it is flagged instead.
            inner->pos = open.pos;
            inner->end = next().end;
            inner->parenthesized = true;
            return inner;
        }
        case Token::Name:
            return parseNameOrCall();
        case Token::End:
            // At the end of input, the preceding token is quoted, e.g. "a +" reports "+".
            fail(kBadExpression, m_i > 0 ? m_toks[m_i - 1].text : QString());
            return nullptr;
        default:
            fail(kBadExpression, t.text);
            return nullptr;
        }
    }

    std::unique_ptr<Expr> parseNameOrCall()
    {
        const Token &t = peek();
        if (IsReservedWord(t.text)) {
            fail(kBadExpression, t.text);
            return nullptr;
        }
        // These four names followed by "(" form a one-argument Call. Followed by "." they are read
        // as object names instead.
        if (oneOf(t.text, { u"aktiviert", u"geschaltet", u"Schaltdauer", u"Stoppzeit" })
            && peek(1).kind != Token::Dot) {
            const Token &fn = next();
            auto e = node(Expr::Kind::Call, fn.pos, fn.end);
            if (!e)
                return nullptr;
            e->name = fn.text.toLower();
            if (peek().kind != Token::LParen) {
                // The switching time without an object is the program's own object's.
                if (e->name == QLatin1String("schaltdauer"))
                    return e;
                fail(kOpenParenExpected, fn.text);
                return nullptr;
            }
            next();
            auto arg = parseExpr();
            if (!arg)
                return nullptr;
            e->args.push_back(std::move(arg));
            if (peek().kind != Token::RParen) {
                fail(kCloseParenExpected, restFrom(fn));
                return nullptr;
            }
            e->end = next().end;
            return e;
        }
        return parseTarget();
    }

    // A name, or a name "." member.
    std::unique_ptr<Expr> parseTarget()
    {
        const Token &t = peek();
        if (t.kind != Token::Name || IsReservedWord(t.text)) {
            // Picks the error by what stands in place of a name: end of line, a constant, or
            // anything else.
            fail(t.kind == Token::End ? kBadExpression
                    : (t.kind == Token::Number || t.kind == Token::Text || t.kind == Token::Time)
                    ? kConstantNotAllowed
                    : kUnexpected,
                t.text);
            return nullptr;
        }
        next();
        // "Lampe" gives a Name node and "Lampe.Helligkeit" gives a Member node. Only one member
        // level is read, so "a.b.c" leaves ".c" for the caller.
        if (peek().kind != Token::Dot) {
            auto e = node(Expr::Kind::Name, t.pos, t.end);
            if (e)
                e->name = t.text;
            return e;
        }
        next();
        const Token &m = peek();
        if (m.kind != Token::Name) {
            fail(kBadExpression, span(t.pos, m.end));
            return nullptr;
        }
        next();
        auto e = node(Expr::Kind::Member, t.pos, m.end);
        if (e) {
            e->name = t.text;
            e->member = m.text;
        }
        return e;
    }

    // After a complete expression: the statement must end here.
    bool endAfterExpression()
    {
        if (atEnd())
            return true;
        const Token &t = peek();
        return fail(startsOperand(t) ? kMissingOperator : kUnexpected, restFrom(t));
    }

    // Unlike endAfterExpression, every leftover token is reported as unexpected.
    bool endHere() { return atEnd() || fail(kUnexpected, restFrom(peek())); }

    // Accepts a number with an optional unit, a bare time, or a quoted time. For example, "5
    // Minuten" gives 300, "1,5 Stunden" gives 5400, and "0:01:30" gives 90. A following word that
    // is not a unit stays for the caller to report.
    bool parseDuration(int &seconds, const QString &keyword)
    {
        const Token &t = peek();
        double value = 0;
        if (t.kind == Token::Number) {
            value = next().number;
            const Token &unit = peek();
            if (unit.kind == Token::Name) {
                double factor = 0; // a number without unit counts seconds
                if (oneOf(unit.text, { u"Sekunde", u"Sekunden" }))
                    factor = 1;
                else if (oneOf(unit.text, { u"Minute", u"Minuten" }))
                    factor = 60;
                else if (oneOf(unit.text, { u"Stunde", u"Stunden" }))
                    factor = 3600;
                if (factor > 0) {
                    next();
                    value *= factor;
                }
            }
        } else if (t.kind == Token::Time) {
            if (!t.valid)
                return fail(kBadExpression, t.text);
            value = next().number;
        } else if (t.kind == Token::Text) {
            // A quoted duration must be a time and nothing else.
            std::vector<Token> toks;
            int code = 0;
            QString exp;
            const NameCheck none;
            // The text holds no quote, since the outer lexer ended it at the first one, so this
            // run cannot fail. It must yield exactly one valid Time token followed by End.
            Lexer(t.text, 0, none).run(toks, code, exp);
            if (toks.size() != 2 || toks[0].kind != Token::Time || !toks[0].valid)
                return fail(kBadExpression, t.text);
            value = toks[0].number;
            next();
        } else {
            // At the end of the line the keyword is quoted, e.g. "warte" or "für".
            return fail(kBadExpression, t.kind == Token::End ? keyword : t.text);
        }
        if (value < 0 || value > kMaxDurationSeconds)
            return fail(kBadExpression, span(t.pos, m_toks[m_i - 1].end));
        // Rounds to the nearest second: 2.5 gives int(3.0) = 3, and 1.4 gives int(1.9) = 1.
        seconds = int(value + 0.5);
        return true;
    }

private:
    const QString &m_src;
    std::vector<Token> m_toks;
    size_t m_i = 0;
    int m_code = kOk;
    QString m_exp;
    int m_nodes = 0;
    int m_depth = 0;

public:
    // Scans from the current token to the end; the condition parser uses it to choose between
    // error codes.
    bool anyLaterWord(const char16_t *w) const
    {
        for (size_t i = m_i; i < m_toks.size(); ++i)
            if (isWord(m_toks[i], w))
                return true;
        return false;
    }
};

// Does text begin with the phrase as whole words (ignoring case)?
bool startsWithPhrase(const QString &text, QStringView phrase)
{
    if (!text.startsWith(phrase, Qt::CaseInsensitive))
        return false;
    // Whole-word check: "wenn" matches "wenn x" and "wenn-Block-Ende", because "-" is no name
    // character, but it does not match "wennig".
    return text.size() == phrase.size() || !isNameChar(text.at(phrase.size()));
}

// minArgs and maxArgs bound the number of arguments that parseFunction accepts between the
// parentheses.
const struct
{
    const char16_t *word;
    Statement::Kind kind;
    int minArgs;
    int maxArgs;
} kFunctions[] = {
    { u"aktivieren", Statement::Kind::Function, 1, 1 },
    { u"deaktivieren", Statement::Kind::Function, 1, 1 },
    { u"starte", Statement::Kind::StartMacro, 1, 1 },
    { u"aufrufen", Statement::Kind::CallMacro, 1, 1 },
    { u"startuhr", Statement::Kind::Function, 1, 1 },
    { u"sichtbar", Statement::Kind::Function, 1, 1 },
    { u"unsichtbar", Statement::Kind::Function, 1, 1 },
    { u"sprachausgabe", Statement::Kind::Function, 1, 1 },
    { u"anzeigen", Statement::Kind::Function, 1, 2 },
    { u"löscheanzeige", Statement::Kind::Function, 0, 1 },
    { u"loescheanzeige", Statement::Kind::Function, 0, 1 },
};

// Statement functions whose argument names an object or variable rather than a value.
bool takesTarget(const QString &fn)
{
    // Compares only the umlaut spelling because parseFunction has already folded "loescheanzeige"
    // into it.
    return fn != QLatin1String("sprachausgabe") && fn != QLatin1String("anzeigen")
        && fn != QStringView(u"löscheanzeige");
}

// Expects the function name, "(", the arguments, ")" and then the end of the line.
void parseFunction(Parser &p, ParseResult &r, int index)
{
    const auto &f = kFunctions[index];
    Statement &s = r.statement;
    const Token &fn = p.next();
    s.kind = f.kind;
    s.action = QString::fromUtf16(f.word);
    if (s.action == QLatin1String("loescheanzeige"))
        s.action = QStringLiteral("löscheanzeige");
    if (p.peek().kind != Token::LParen) {
        p.fail(kOpenParenExpected, fn.text);
        return;
    }
    p.next();
    std::vector<std::unique_ptr<Expr>> args;
    // Empty parentheses are accepted only when the function allows zero arguments.
    if (p.peek().kind == Token::RParen) {
        if (f.minArgs > 0) {
            p.fail(kBadExpression, p.restFrom(fn));
            return;
        }
        p.next();
    } else {
        for (;;) {
            auto e = p.parseExpr();
            if (!e)
                return;
            args.push_back(std::move(e));
            const Token &t = p.peek();
            if (t.kind == Token::RParen) {
                p.next();
                break;
            }
            // A comma is accepted only while more arguments are allowed, so "anzeigen(a, b, c)"
            // fails at the second comma with kCloseParenExpected.
            if (t.kind == Token::Comma && int(args.size()) < f.maxArgs) {
                p.next();
                continue;
            }
            // An operand where a comma belongs is reported as a missing comma, but only while
            // another argument would still be allowed.
            if (p.startsOperand(t) && int(args.size()) < f.maxArgs) {
                p.fail(kMissingComma, p.restFrom(t));
                return;
            }
            p.fail(kCloseParenExpected, p.restFrom(t.kind == Token::End ? fn : t));
            return;
        }
    }
    if (!p.endHere())
        return;
    // Target functions need a name or member as their first argument, e.g. "aktivieren(5)" fails
    // with kConstantNotAllowed.
    if (takesTarget(s.action) && !args.empty()) {
        const Expr &a = *args[0];
        if (a.kind != Expr::Kind::Name && a.kind != Expr::Kind::Member) {
            p.fail(a.kind == Expr::Kind::Number || a.kind == Expr::Kind::Text
                        || a.kind == Expr::Kind::Time
                    ? kConstantNotAllowed
                    : kBadExpression,
                p.span(a.pos, a.end));
            return;
        }
        s.target = std::move(args[0]);
    } else {
        if (!args.empty())
            s.value = std::move(args[0]);
        if (args.size() > 1)
            s.value2 = std::move(args[1]);
    }
}

// Runs after ParseStatement has read a non-null target, and reads what follows it: either ":="
// with an expression, or an action word with its operands.
void parseAction(Parser &p, ParseResult &r)
{
    Statement &s = r.statement;
    const Token &t = p.peek();
    if (t.kind == Token::Assign) {
        p.next();
        s.kind = Statement::Kind::Assign;
        s.value = p.parseExpr();
        if (s.value)
            p.endAfterExpression();
        return;
    }
    if (t.kind == Token::End) {
        // A target with nothing after it quotes the target itself.
        p.fail(kUnexpected, p.span(s.target->pos, s.target->end));
        return;
    }
    if (t.kind != Token::Name) {
        p.fail(kUnexpected, p.restFrom(t));
        return;
    }
    s.kind = Statement::Kind::Action;
    const QString word = t.text;
    if (same(word, u"einschalten")) {
        p.next();
        s.action = QStringLiteral("einschalten");
        // An optional switch-on time, as in "Lampe einschalten für 5 Minuten".
        if (p.isWord(p.peek(), u"für")) {
            const Token &fuer = p.next();
            if (!p.parseDuration(s.seconds, fuer.text))
                return;
        }
        p.endHere();
        return;
    }
    // Actions without operands, stored in the spelling listed here.
    static const char16_t *const simple[] = { u"ausschalten", u"umschalten", u"öffnen",
        u"schliessen", u"runterfahren", u"rauffahren", u"verriegeln", u"entriegeln" };
    for (const char16_t *w : simple) {
        if (same(word, QStringView(w))) {
            p.next();
            s.action = QString::fromUtf16(w);
            p.endHere();
            return;
        }
    }
    // Alternative spellings are folded into the ones listed above.
    if (same(word, u"oeffnen") || same(word, u"schließen")) {
        p.next();
        s.action = same(word, u"oeffnen") ? QStringLiteral("öffnen") : QStringLiteral("schliessen");
        p.endHere();
        return;
    }
    // Consumes a required second word such as "auf" or "wie", reporting the rest of the line when
    // it is missing.
    const auto expectWord = [&p](const char16_t *w) {
        if (p.isWord(p.peek(), w)) {
            p.next();
            return true;
        }
        return p.fail(kUnexpected, p.restFrom(p.peek()));
    };
    if (same(word, u"fahren")) {
        p.next();
        s.action = QStringLiteral("fahren auf");
        if (!expectWord(u"auf"))
            return;
        s.value = p.parseExpr();
        if (s.value)
            p.endAfterExpression();
        return;
    }
    if (same(word, u"gleich")) {
        p.next();
        s.action = QStringLiteral("gleich wie");
        if (!expectWord(u"wie"))
            return;
        // "gleich wie" takes another object or variable, not a general expression.
        s.value = p.parseTarget();
        if (s.value)
            p.endHere();
        return;
    }
    if (same(word, u"setzen")) {
        p.next();
        s.action = QStringLiteral("setzen auf");
        if (!expectWord(u"auf"))
            return;
        s.value = p.parseExpr();
        if (!s.value)
            return;
        // "setzen auf X Geschwindigkeit Y" stores the speed as a second value.
        if (p.isWord(p.peek(), u"Geschwindigkeit")) {
            p.next();
            s.value2 = p.parseExpr();
            if (!s.value2)
                return;
        }
        p.endAfterExpression();
        return;
    }
    p.fail(kUnexpected, p.restFrom(t));
}

} // namespace

bool IsReservedWord(const QString &word)
{
    for (const char16_t *w : kReserved)
        if (same(word, QStringView(w)))
            return true;
    return false;
}

// Quotes toggle a flag, so a "//" inside a text is kept. For example, `x := "a//b" // c` becomes
// `x := "a//b" `.
QString StripComment(const QString &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('/') && line.at(i + 1) == QLatin1Char('/'))
            return line.left(i);
    }
    return line;
}

ParseResult ParseStatement(const QString &line, const NameCheck &known, bool generated)
{
    ParseResult r;
    Statement &s = r.statement;
    // Comment-only and blank lines return the default result.
    const QString text = StripComment(line).trimmed();
    if (text.isEmpty())
        return r;

    Parser p(text);
    // Fills the Parser's tokens from an offset. On an unclosed quote the Lexer writes r.code and
    // r.exp directly and the tokens are cleared.
    const auto lex = [&](qsizetype from) {
        Lexer lexer(text, from, known);
        if (!lexer.run(p.tokens(), r.code, r.exp)) {
            p.tokens().clear();
            return false;
        }
        return true;
    };
    // Copies the parser's first error, if any, into the result before handing it back.
    const auto finish = [&]() {
        if (p.code() != kOk) {
            r.code = p.code();
            r.exp = p.exp();
        }
        return std::move(r);
    };
    const auto phrase = [&](const char16_t *w) { return startsWithPhrase(text, QStringView(w)); };
    const auto phraseLength = [](const char16_t *w) { return QStringView(w).size(); };

    // Block words first: a condition line keeps its kind even when its condition fails, so
    // that the block structure of the program can still be checked.
    if (phrase(u"wenn-Block-Ende") || phrase(u"endewenn") || phrase(u"sonst")) {
        // "wenn-Block-Ende" must be tested before the plain "wenn" check below, because
        // startsWithPhrase would match "wenn" against it.
        const char16_t *w = phrase(u"wenn-Block-Ende") ? u"wenn-Block-Ende"
            : phrase(u"endewenn")                      ? u"endewenn"
                                                       : u"sonst";
        s.kind = phrase(u"sonst") ? Statement::Kind::Else : Statement::Kind::EndIf;
        // Only "wenn-Block-Ende" starts with 'w'. The other end forms are marked by whether the
        // caller said the line was generated.
        s.endWord = w[0] == u'w' ? Statement::EndWord::Menu
            : generated          ? Statement::EndWord::Generated
                                 : Statement::EndWord::Manual;
        // Text after the block word is reported, but the kind set above is kept.
        const QString rest = text.mid(phraseLength(w)).trimmed();
        if (!rest.isEmpty()) {
            r.code = kUnexpected;
            r.exp = rest;
        }
        return r;
    }
    if (phrase(u"wenn")) {
        s.kind = Statement::Kind::If;
        // 4 is the length of "wenn"; the condition is lexed from just after it.
        if (!lex(4))
            return r;
        // Rejects "wenn dann" when no condition stands between the two words.
        if (p.isWord(p.peek(), u"dann")) {
            p.fail(kBadExpression, p.restFrom(p.peek()));
            return finish();
        }
        s.value = p.parseExpr();
        if (!s.value)
            return finish();
        const Token &t = p.peek();
        if (p.isWord(t, u"dann")) {
            p.next();
            p.endHere();
        } else if (t.kind == Token::End) {
            // A condition that runs to the end of the line without "dann" is reported with a
            // separate code when the line was generated.
            p.fail(
                generated ? kRangeThenMissing : kThenMissing, p.span(s.value->pos, s.value->end));
        } else if (p.startsOperand(t) && p.anyLaterWord(u"dann")) {
            p.fail(kMissingOperator, p.restFrom(t));
        } else if (p.anyLaterWord(u"dann")) {
            p.fail(kUnexpected, p.restFrom(t));
        } else {
            p.fail(generated ? kRangeThenMissing : kThenExpected, p.restFrom(t));
        }
        return finish();
    }
    if (phrase(u"e-mails holen")) {
        s.kind = Statement::Kind::FetchMail;
        return r;
    }
    // Alone, these words are statements. Followed by ":=" or "." they name an object, so the kind
    // becomes Empty and parsing falls through to the general path below.
    if (phrase(u"verlassen") || phrase(u"erledigt")) {
        const bool leave = phrase(u"verlassen");
        s.kind = leave ? Statement::Kind::Leave : Statement::Kind::Done;
        const QString rest = text.mid(phraseLength(leave ? u"verlassen" : u"erledigt")).trimmed();
        if (!rest.isEmpty() && !rest.startsWith(QLatin1String(":="))
            && !rest.startsWith(QLatin1Char('.'))) {
            r.code = kUnexpected;
            r.exp = rest;
            return r;
        }
        if (rest.isEmpty())
            return r;
        s.kind = Statement::Kind::Empty; // an object that happens to carry the name
    }
    if (phrase(u"warte")) {
        s.kind = Statement::Kind::Wait;
        if (!lex(5))
            return r;
        if (p.parseDuration(s.seconds, QStringLiteral("warte")))
            p.endHere();
        return finish();
    }
    struct Phrase
    {
        const char16_t *text;
        Statement::Kind kind;
        bool parenthesised;
    };
    // Parenthesised phrases take "(" expression ")"; the others take a single target.
    static const Phrase phrases[] = {
        { u"Wave-Datei abspielen", Statement::Kind::PlayWave, true },
        { u"Starte Windows-Programm", Statement::Kind::StartProgram, true },
        { u"e-mail senden", Statement::Kind::SendMail, true },
        { u"Makro aufrufen", Statement::Kind::CallMacro, false },
        { u"Makro starten", Statement::Kind::StartMacro, false },
        { u"NOSEND", Statement::Kind::NoSend, false },
    };
    for (const Phrase &ph : phrases) {
        if (!phrase(ph.text))
            continue;
        s.kind = ph.kind;
        // The menu forms put a path or a mail text between ("...") as it was typed, inner
        // quotes included; such a line is a text even where it is no expression.
        const auto quotedArgument = [&]() {
            const qsizetype n = phraseLength(ph.text);
            const QString rest = line.trimmed().mid(n).trimmed();
            if (rest.size() < 4 || !rest.startsWith(QLatin1String("(\""))
                || !rest.endsWith(QLatin1String("\")")))
                return false;
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Kind::Text;
            e->text = rest.mid(2, rest.size() - 4);
            e->pos = n;
            e->end = text.size();
            s.value = std::move(e);
            // Clears a lexer error. The caller returns r directly, so any parser error is dropped
            // as well.
            r.code = kOk;
            r.exp.clear();
            return true;
        };
        // An odd number of quotes makes the lexer fail, but the quoted-argument reading is still
        // tried.
        if (!lex(phraseLength(ph.text))) {
            if (ph.parenthesised)
                quotedArgument();
            return r;
        }
        if (ph.parenthesised) {
            const Token &open = p.peek();
            if (open.kind != Token::LParen) {
                p.fail(kOpenParenExpected, text.left(phraseLength(ph.text)));
                return finish();
            }
            p.next();
            s.value = p.parseExpr();
            if (s.value && p.peek().kind != Token::RParen)
                p.fail(kCloseParenExpected, p.restFrom(open));
            else if (s.value) {
                p.next();
                p.endHere();
            }
            if (p.code() != kOk && quotedArgument())
                return r;
        } else {
            s.target = p.parseTarget();
            if (s.target)
                p.endHere();
        }
        return finish();
    }

    if (!lex(0))
        return r;
    const Token &first = p.peek();
    // A function word followed by ":=" or "." names an object instead, so it goes through
    // parseTarget like any other name.
    if (first.kind == Token::Name && p.peek(1).kind != Token::Assign
        && p.peek(1).kind != Token::Dot) {
        for (int i = 0; i < int(std::size(kFunctions)); ++i) {
            if (same(first.text, QStringView(kFunctions[i].word))) {
                parseFunction(p, r, i);
                return finish();
            }
        }
    }
    // Everything else starts with an object or variable, followed by an assignment or an action.
    s.target = p.parseTarget();
    if (!s.target)
        return finish();
    parseAction(p, r);
    return finish();
}

} // namespace stmtlang
