// Scanning of SQL text: tokens, ":Name" parameters and top-level clauses.
// String literals, quoted names and comments are kept whole, so nothing in
// them is taken for a keyword or a parameter.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace QmSqlText {

enum class TokenKind { Space, Comment, Word, Number, String, QuotedName, Param, Symbol };

struct Token {
    TokenKind Kind;
    QString Text;
};

std::vector<Token> Tokenize(const QString& sql);

bool IsWord(const Token& t, QStringView word);  // without regard to case
bool IsSymbol(const Token& t, QChar c);
// Neither blank nor comment.
bool IsSignificant(const Token& t);
// Index of the next / previous significant token after / before I, or -1.
int NextSignificant(const std::vector<Token>& t, int i);
int PrevSignificant(const std::vector<Token>& t, int i);
// Index of the parenthesis matching the one at Open / Close, or -1.
int MatchingClose(const std::vector<Token>& t, int open);
int MatchingOpen(const std::vector<Token>& t, int close);
// The text of tokens [From, To).
QString Join(const std::vector<Token>& t, int from, int to);

// A statement with its ":Name" markers replaced by "?", and the names in
// the order of the markers (a name used twice appears twice).
struct TPositionalStatement {
    QString Sql;
    QStringList Markers;
};
TPositionalStatement ToPositional(const QString& sql);

// The distinct parameter names of a statement, in order of first use.
QStringList ParameterNames(const QString& sql);

// The text of the top-level WHERE condition or ORDER BY list (without the
// keywords), or empty when the statement has none.
QString WhereCondition(const QString& sql);
QString OrderByList(const QString& sql);

// The statement with its top-level WHERE condition (or ORDER BY list)
// replaced; an empty replacement removes the clause, a missing clause is
// added in its place.
QString ReplaceWhere(const QString& sql, const QString& condition);
QString ReplaceOrderBy(const QString& sql, const QString& orderBy);

}  // namespace QmSqlText
