/*
 * Answers the model's Prompter calls with Qt message boxes and the application's beep.
 */
#pragma once
// The workstation's prompter: real message boxes with German buttons.

#include "core/model/prompter.h"

class QWidget;

class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *parent)
        : m_parent(parent)
    {
    }
    void information(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    Answer question(const QString &text, Buttons buttons) override;
    void beep() override;

private:
    // The boxes' parent.
    QWidget *m_parent;
};
