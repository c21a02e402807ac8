#include "about/AboutBox.h"

#include "about/AboutPanel.h"
#include "platform/widgets/WidgetFont.h"

#include "ui_AboutBox.h"

#include <QCoreApplication>
#include <QPushButton>

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TAboutBox>())
{
    m_ui->setupUi(this);
    Panel1 = m_ui->Panel1;
    OKButton = m_ui->OKButton;
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    FormCreate();
}

TAboutBox::~TAboutBox()
{
    if (AboutBox == this)
        AboutBox = nullptr;
}

void TAboutBox::setFontPixelSize(int pixels)
{
    ::setFontPixelSize(this, pixels);
}

// A fixed dialog frame with only a close box; closing it only takes it off the screen.
void TAboutBox::FormCreate()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(298, 213);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void TAboutBox::OKButtonClick()
{
    setResult(QDialog::Accepted);
    close();
}

void showAboutBox()
{
    if (!AboutBox) {
        AboutBox = new TAboutBox;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, AboutBox, [] { delete AboutBox; });
    }
    // A window the user has minimised comes back too: the command brings it to the front.
    AboutBox->setWindowState(AboutBox->windowState() & ~Qt::WindowMinimized);
    AboutBox->show();
    AboutBox->raise();
    AboutBox->activateWindow();
}
