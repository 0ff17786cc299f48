#pragma once

#include <QString>

#include <functional>

// Every message box of the program goes through here, so tests can answer
// them without a display. Flags and results keep the values callers pass
// around: 64 information, 48 warning, 36 yes/no question, 0 a plain box
// without an icon; 256 added to a question makes its second button (No) the
// one Enter presses.
class MessageBoxService {
public:
    static constexpr int Information = 64;
    static constexpr int Warning = 48;
    static constexpr int Question = 36;
    static constexpr int QuestionWithCancel = 35;  // yes/no/cancel
    static constexpr int Plain = 0;
    static constexpr int DefaultSecond = 256;

    static constexpr int Ok = 1;
    static constexpr int Cancel = 2;
    static constexpr int Yes = 6;
    static constexpr int No = 7;

    using Handler = std::function<int(const QString& text, int flags, const QString& title)>;

    // Shows the box and returns Ok, Yes, No or (yes/no/cancel boxes) Cancel.
    static int show(const QString& text, int flags = Information, const QString& title = {});
    static bool ask(const QString& text, const QString& title = {}) { return show(text, Question, title) == Yes; }
    // For a question whose Yes cannot be undone: Enter answers No.
    static bool askDefaultNo(const QString& text, const QString& title = {})
    {
        return show(text, Question | DefaultSecond, title) == Yes;
    }

    // Replaces the handler (tests); returns the previous one. An empty
    // handler restores the real message box.
    static Handler setHandler(Handler handler);
};
