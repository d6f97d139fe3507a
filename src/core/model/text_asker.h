#pragma once
// Asking the user for one line of text. The input window implements it; tests script it.

#include <QString>

#include <optional>

class TextAsker
{
public:
    virtual ~TextAsker() = default;
    /// The entered text, or nothing when the user cancelled.
    virtual std::optional<QString> askText(
        const QString &caption, const QString &label, int maxLength, const QString &initial)
        = 0;
};
