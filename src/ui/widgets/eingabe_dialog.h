#pragma once
// The general input window "Eingabe": asks for one text through a validating field (input
// kinds 10 to 50) or lets the user pick one entry of a list (kinds from 90 on). The caller
// fills the Inp* values, runs the window and reads them back.

#include "core/model/text_asker.h"

#include <QDialog>
#include <QStringList>

class Prompter;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;
class TExtInpEdt;

class TEingabeF : public QDialog
{
    Q_OBJECT

public:
    /// The prompter takes the field's beeps and must outlive the window.
    explicit TEingabeF(Prompter &prompter, QWidget *parent = nullptr);

    int InpArt = 0; ///< input kind in; 0 after "Abbruch"
    int InpAnz = 0; ///< maximum length (text mode)
    QString InpBez; ///< prompt text; the caption in list mode
    QString InpStr; ///< text in and out
    int InpWert = -1; ///< chosen list index out, -1 for none
    QStringList Entries; ///< the entries of list mode

    TExtInpEdt *field() const { return m_field; }
    QListWidget *list() const { return m_list; }
    QStatusBar *statusLine() const { return m_status; }

    void reject() override;

Q_SIGNALS:
    /// A choice in list mode (click or Enter); value 10.
    void listChoice(int value);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare();
    void confirm();
    void onInputError(int inpID, int value);
    void onListChoice(int value);

    QLabel *m_prompt;
    TExtInpEdt *m_field;
    QListWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QStatusBar *m_status;
};

/// Asks for one text. Short kinds 1, 2, 3, 5, 9, 12 stand for the input kinds 11, 31, 32,
/// 35, 39, 42; other values are input kinds. An empty caption keeps "Eingabe". True and the
/// text without trailing blanks when confirmed; false and an empty text otherwise.
bool AskText(Prompter &prompter, const QString &caption, const QString &prompt, QString &text,
    int kind, int maxLength, QWidget *parent = nullptr);

/// TextAsker on the input window: any text (input kind 10) up to the given length.
class EingabeTextAsker : public TextAsker
{
public:
    EingabeTextAsker(Prompter &prompter, QWidget *parent)
        : m_prompter(prompter)
        , m_parent(parent)
    {
    }
    std::optional<QString> askText(const QString &caption, const QString &label, int maxLength,
        const QString &initial) override;

private:
    Prompter &m_prompter;
    QWidget *m_parent;
};
