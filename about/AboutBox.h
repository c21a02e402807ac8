#pragma once

#include <memory>
#include <QDialog>

class AboutPanel;
class QPushButton;

namespace Ui {
class TAboutBox;
}

// The About window: the About panel and an OK button that closes it. It is not modal,
// and closing it never ends the application.
class TAboutBox : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    AboutPanel* Panel1 = nullptr;
    QPushButton* OKButton = nullptr;

    int fontPixelSize() const { return font().pixelSize(); }
    void setFontPixelSize(int pixels);

    void FormCreate();
    void OKButtonClick();

private:
    std::unique_ptr<Ui::TAboutBox> m_ui;
};

// The About window while it exists; the About command creates it.
extern TAboutBox* AboutBox;

// The About command: creates the About window on its first run, then shows it without
// making it modal and brings it in front of the application's other windows. The window
// lives until the application's message loop ends.
void showAboutBox();
