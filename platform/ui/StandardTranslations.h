#pragma once

class QTranslator;

// Qt's own texts (the standard buttons of message boxes and dialogs, the
// print preview, the file and colour dialogs) in Simplified Chinese, the
// language of the rest of the program, whatever the machine's locale is.
// Installed on the running application, which owns the translator; nullptr
// when Qt's translation file is not installed (the standard texts then stay
// in English and a line says so on the error output).
QTranslator* LoadChineseStandardTexts();
