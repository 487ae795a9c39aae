// Message boxes and the open-file dialog of kelofw, behind one seam so that tests
// answer them instead of a person.
#pragma once

#include <QString>

class QWidget;

namespace kelofw {

inline constexpr const char* kProgramTitle = "Kelo Firmware Uploader";

class Prompts {
public:
    virtual ~Prompts() = default;

    // A box captioned with the program's title, with one OK button.
    virtual void warning(QWidget* parent, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& text) = 0;
    // Exclamation icon, Yes and No, Yes the default. True for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;

    // The open-file dialog: only an existing file can be chosen. Returns its path,
    // or an empty text when the user cancels. `filter` is "*.hex"-style text.
    virtual QString openFile(QWidget* parent, const QString& filter, const QString& title,
                             const QString& folder) = 0;
};

// The real boxes and dialog.
class QtPrompts : public Prompts {
public:
    void warning(QWidget* parent, const QString& text) override;
    void information(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    QString openFile(QWidget* parent, const QString& filter, const QString& title,
                     const QString& folder) override;
};

}  // namespace kelofw
