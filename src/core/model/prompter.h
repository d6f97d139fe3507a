#pragma once
// Every message box, question and beep of the system goes through a Prompter. The
// workstation shows real message boxes; the command-line tool and the tests use a
// ScriptedPrompter that records each text and answers from a queue.

#include <QList>
#include <QString>
#include <QStringList>

class Prompter
{
public:
    enum class Kind { Information, Warning, Error, Question };
    enum class Answer { Ok, Yes, No, Cancel };
    enum class Buttons { YesNo, YesNoCancel, OkCancel };

    virtual ~Prompter() = default;
    virtual void information(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    /// Asks text with the given buttons and returns the button pressed.
    virtual Answer question(const QString &text, Buttons buttons) = 0;
    virtual void beep() = 0;
};

/// Records every message; answers questions from a queue (default when empty: the
/// given fall-back answer).
class ScriptedPrompter : public Prompter
{
public:
    struct Message
    {
        Kind kind;
        QString text;
    };

    explicit ScriptedPrompter(Answer fallback = Answer::No)
        : m_fallback(fallback)
    {
    }

    void information(const QString &text) override
    {
        m_messages.append({ Kind::Information, text });
    }
    void warning(const QString &text) override { m_messages.append({ Kind::Warning, text }); }
    void error(const QString &text) override { m_messages.append({ Kind::Error, text }); }
    Answer question(const QString &text, Buttons) override
    {
        m_messages.append({ Kind::Question, text });
        return m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
    }
    void beep() override { ++m_beeps; }

    void queueAnswer(Answer a) { m_answers.append(a); }
    const QList<Message> &messages() const { return m_messages; }
    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : m_messages)
            out.append(m.text);
        return out;
    }
    int beeps() const { return m_beeps; }
    void clear()
    {
        m_messages.clear();
        m_beeps = 0;
    }

private:
    QList<Message> m_messages;
    QList<Answer> m_answers;
    Answer m_fallback;
    int m_beeps = 0;
};
