#pragma once

class QTranslator;

// Qt's own texts (the standard buttons of message boxes and dialogs, the
// print preview, the file and colour dialogs) in Simplified Chinese, the
// language of the rest of the program, whatever the machine's locale is;
// Chinese (China) becomes the default locale too, so the calendar of a date
// box names its months and weekdays in Chinese.
// Installed on the running application, which owns the translator; nullptr
// when Qt's translation file is not installed (the standard texts then stay
// in English and a line says so on the error output).
QTranslator* LoadChineseStandardTexts();
