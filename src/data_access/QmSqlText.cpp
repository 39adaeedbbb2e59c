/*
 * Splits SQL text into tokens whose texts, joined in order, reproduce the input exactly, and works
 * on those token lists. String literals, comments and quoted names each form a single token, so
 * the words inside them are never taken for keywords or parameters. Helpers find the nearest
 * significant token and matching parentheses for TranslateDdl. The clause functions find the
 * top-level WHERE or ORDER BY to read or replace it. ToPositional and ParameterNames turn ":Name"
 * parameters into "?" markers and list their names.
 */
#include "QmSqlText.h"

namespace QmSqlText {

namespace {

// '@' and '#' may begin a word, but '$' only continues one.
bool IsWordStart(QChar c) { return c.isLetter() || c == u'_' || c == u'@' || c == u'#'; }
bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

}  // namespace

std::vector<Token> Tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto take = [&](TokenKind kind, qsizetype end) {
        tokens.push_back({kind, sql.mid(i, end - i)});
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && sql[j].isSpace()) ++j;
            take(TokenKind::Space, j);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A line comment stops before its newline, which then joins the following Space token;
            // an unterminated one runs to the end of the text.
            qsizetype j = sql.indexOf(u'\n', i);
            take(TokenKind::Comment, j < 0 ? n : j);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            take(TokenKind::Comment, j < 0 ? n : j + 2);
        } else if (c == u'\'') {
            // Inside a string, a doubled quote is an escaped quote, so 'it''s' is one token; an
            // unterminated string runs to the end of the text.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == u'\'') {
                    if (j + 1 < n && sql[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            take(TokenKind::String, j);
        } else if (c == u'"' || c == u'[') {
            const QChar close = c == u'"' ? u'"' : u']';
            qsizetype j = sql.indexOf(close, i + 1);
            take(TokenKind::QuotedName, j < 0 ? n : j + 1);
        } else if (c == u':' && i + 1 < n && (IsWordChar(sql[i + 1])) &&
                   !(i > 0 && sql[i - 1] == u':')) {
            qsizetype j = i + 1;
            while (j < n && IsWordChar(sql[j])) ++j;
            take(TokenKind::Param, j);
        } else if (IsWordStart(c)) {
            qsizetype j = i;
            while (j < n && IsWordChar(sql[j])) ++j;
            take(TokenKind::Word, j);
        } else if (c.isDigit()) {
            // Digits and dots only: 12.5 is one Number, while 1e5 is the Number 1 followed by the
            // Word e5.
            qsizetype j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == u'.')) ++j;
            take(TokenKind::Number, j);
        } else {
            // Every other character is a one-character Symbol, so <> yields two tokens.
            take(TokenKind::Symbol, i + 1);
        }
    }
    return tokens;
}

bool IsWord(const Token& t, QStringView word) {
    return t.Kind == TokenKind::Word && t.Text.compare(word, Qt::CaseInsensitive) == 0;
}

bool IsSymbol(const Token& t, QChar c) { return t.Kind == TokenKind::Symbol && t.Text == c; }

bool IsSignificant(const Token& t) {
    return t.Kind != TokenKind::Space && t.Kind != TokenKind::Comment;
}

int NextSignificant(const std::vector<Token>& t, int i) {
    for (int j = i + 1; j < static_cast<int>(t.size()); ++j)
        if (IsSignificant(t[j])) return j;
    return -1;
}

int PrevSignificant(const std::vector<Token>& t, int i) {
    for (int j = i - 1; j >= 0; --j)
        if (IsSignificant(t[j])) return j;
    return -1;
}

// Starts counting at open itself and returns where the depth falls back to 0: in ( a ( b ) ) that
// is the last token. It returns -1 when the parentheses do not balance. Parentheses inside strings
// or comments are not Symbols and are not counted.
int MatchingClose(const std::vector<Token>& t, int open) {
    int depth = 0;
    for (int j = open; j < static_cast<int>(t.size()); ++j) {
        if (IsSymbol(t[j], u'(')) ++depth;
        if (IsSymbol(t[j], u')') && --depth == 0) return j;
    }
    return -1;
}

int MatchingOpen(const std::vector<Token>& t, int close) {
    int depth = 0;
    for (int j = close; j >= 0; --j) {
        if (IsSymbol(t[j], u')')) ++depth;
        if (IsSymbol(t[j], u'(') && --depth == 0) return j;
    }
    return -1;
}

// Covers tokens [from, to).
QString Join(const std::vector<Token>& t, int from, int to) {
    QString s;
    for (int j = from; j < to; ++j) s += t[j].Text;
    return s;
}

namespace {

// Token ranges of a top-level clause: [KeywordStart, BodyStart) is the
// keyword(s), [BodyStart, End) the body. KeywordStart is -1 when absent;
// End is then where the clause would go.
struct ClauseRange {
    int KeywordStart = -1;
    int BodyStart = -1;
    int End = -1;
};

enum class Clause { Where, OrderBy };

// The second keyword may be separated from the first by blanks or comments.
bool StartsClause(const std::vector<Token>& t, int i, QStringView first, QStringView second) {
    if (!IsWord(t[i], first)) return false;
    if (second.isEmpty()) return true;
    const int next = NextSignificant(t, i);
    return next >= 0 && IsWord(t[next], second);
}

// Only depth 0 is searched, so a WHERE inside a subquery is ignored. When there is no WHERE, the
// first top-level GROUP BY, HAVING, ORDER BY, UNION or LIMIT still sets End, which is where a new
// WHERE goes. ORDER BY ends only at LIMIT. The trimmed end keeps a final ';' after any
// replacement.
ClauseRange FindClause(const std::vector<Token>& t, Clause clause) {
    ClauseRange range;
    const int n = static_cast<int>(t.size());
    // The end of the statement, before a trailing ";" and blanks.
    int end = n;
    while (end > 0 && (!IsSignificant(t[end - 1]) ||
                       (t[end - 1].Kind == TokenKind::Symbol && t[end - 1].Text == u";")))
        --end;

    int depth = 0;
    for (int i = 0; i < end; ++i) {
        if (t[i].Kind == TokenKind::Symbol && t[i].Text == u"(") ++depth;
        if (t[i].Kind == TokenKind::Symbol && t[i].Text == u")") --depth;
        if (depth != 0 || t[i].Kind != TokenKind::Word) continue;
        const bool isWhere = StartsClause(t, i, u"WHERE", {});
        const bool isOrder = StartsClause(t, i, u"ORDER", u"BY");
        const bool endsWhere = StartsClause(t, i, u"GROUP", u"BY") ||
                               StartsClause(t, i, u"HAVING", {}) || isOrder ||
                               StartsClause(t, i, u"UNION", {}) || StartsClause(t, i, u"LIMIT", {});
        const bool endsOrder = StartsClause(t, i, u"LIMIT", {});
        if (clause == Clause::Where) {
            if (range.KeywordStart < 0 && isWhere) {
                range.KeywordStart = i;
                range.BodyStart = i + 1;
            } else if (endsWhere) {
                range.End = i;
                break;
            }
        } else {
            if (range.KeywordStart < 0 && isOrder) {
                range.KeywordStart = i;
                // The body begins after the BY token, skipping any blanks or comments between
                // ORDER and BY.
                range.BodyStart = NextSignificant(t, i) + 1;
            } else if (range.KeywordStart >= 0 && endsOrder) {
                range.End = i;
                break;
            }
        }
    }
    if (range.End < 0) range.End = end;
    return range;
}

// Returns an empty text when the clause is absent, and the trimmed body otherwise.
QString ClauseBody(const QString& sql, Clause clause) {
    const std::vector<Token> t = Tokenize(sql);
    const ClauseRange r = FindClause(t, clause);
    return r.KeywordStart < 0 ? QString() : Join(t, r.BodyStart, r.End).trimmed();
}

// Tokens [cut, End) give way to the keyword and body, or to nothing when the body is blank, which
// removes the clause. The three parts are trimmed and joined by single spaces. Setting the
// condition b = 1 on SELECT a FROM t ORDER BY a; cuts at ORDER and gives SELECT a FROM t WHERE b =
// 1 ORDER BY a;.
QString ReplaceClause(const QString& sql, Clause clause, const QString& body) {
    const std::vector<Token> t = Tokenize(sql);
    const ClauseRange r = FindClause(t, clause);
    const int n = static_cast<int>(t.size());
    const QString keyword =
        clause == Clause::Where ? QStringLiteral("WHERE ") : QStringLiteral("ORDER BY ");
    const QString text = body.trimmed().isEmpty() ? QString() : keyword + body.trimmed();
    const int cut = r.KeywordStart >= 0 ? r.KeywordStart : r.End;
    QStringList parts;
    for (const QString& part : {Join(t, 0, cut).trimmed(), text, Join(t, r.End, n).trimmed()}) {
        if (!part.isEmpty()) parts << part;
    }
    return parts.join(u' ');
}

}  // namespace

// Each occurrence, repeats included, gets its own '?' and marker, so the markers follow the order
// of the '?'s: a = :X OR b = :X gives two '?'s and Markers {X, X}.
TPositionalStatement ToPositional(const QString& sql) {
    TPositionalStatement result;
    for (const Token& tok : Tokenize(sql)) {
        if (tok.Kind == TokenKind::Param) {
            result.Markers << tok.Text.mid(1);
            result.Sql += u'?';
        } else {
            result.Sql += tok.Text;
        }
    }
    return result;
}

// Names are compared without regard to case, and the first spelling is kept: :Id then :ID gives
// {Id}.
QStringList ParameterNames(const QString& sql) {
    QStringList names;
    for (const Token& tok : Tokenize(sql)) {
        if (tok.Kind != TokenKind::Param) continue;
        const QString name = tok.Text.mid(1);
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

QString WhereCondition(const QString& sql) { return ClauseBody(sql, Clause::Where); }
QString OrderByList(const QString& sql) { return ClauseBody(sql, Clause::OrderBy); }
QString ReplaceWhere(const QString& sql, const QString& condition) {
    return ReplaceClause(sql, Clause::Where, condition);
}
QString ReplaceOrderBy(const QString& sql, const QString& orderBy) {
    return ReplaceClause(sql, Clause::OrderBy, orderBy);
}

}  // namespace QmSqlText
