#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// The colour picker. Colours are Windows colour values (0x00BBGGRR);
// nothing comes back when the user cancelled. Tests replace it.
class ColorDialog {
public:
    using Handler = std::function<std::optional<quint32>(quint32 initial)>;

    static std::optional<quint32> pick(quint32 initial = 0);
    static Handler setHandler(Handler handler);
};
