#pragma once
// Colours an object's program as the compiler reads it: block and statement words, object
// names of the project, numbers, quoted texts and comments.

#include <QRegularExpression>
#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class Project;

class ProgramHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    ProgramHighlighter(const Project &project, QTextDocument *document);

    enum class Token { Keyword, ObjectName, Number, Text, Comment };
    /// The format given to one kind of token, for tests and the legend.
    QTextCharFormat format(Token token) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    QSet<QString> m_keywords; // upper case
    QSet<QString> m_objects; // upper case, blanks as "_"
    QTextCharFormat m_formats[5];
    QRegularExpression m_word;
};
