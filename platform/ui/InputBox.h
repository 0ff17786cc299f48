#pragma once

#include <QString>

#include <functional>
#include <optional>

// The program's input box: a prompt, a title and a preset text. Tests
// replace it with scripted answers.
class InputBox {
public:
    struct Request {
        QString prompt;
        QString title;
        QString initial;
        bool integer = false;  // only whole numbers can be entered
        int maxLength = 0;     // the most characters the box takes; 0 for any
    };
    // The entered text, or nothing when the user cancelled.
    using Handler = std::function<std::optional<QString>(const Request& request)>;

    static std::optional<QString> ask(const QString& prompt, const QString& title = {},
                                      const QString& initial = {}, int maxLength = 0);
    // Whole numbers only; nothing when cancelled.
    static std::optional<int> askInteger(const QString& prompt, const QString& title = {}, int initial = 0);

    static Handler setHandler(Handler handler);
};
