#include "about/AboutPanel.h"

#include "ui_AboutPanel.h"

#include "platform/image/BmpCheck.h"
#include "platform/widgets/ImageControl.h"

AboutPanel::AboutPanel(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui::AboutPanel>())
{
    m_ui->setupUi(this);
    ProgramIcon = m_ui->ProgramIcon;
    ProgramIcon->setPicture(readOwnBitmap(QStringLiteral(":/images/clock.bmp")));
    ProductName = m_ui->ProductName;
    Version = m_ui->Version;
    Copyright = m_ui->Copyright;
    Comments = m_ui->Comments;
    RUrllabel1 = m_ui->RUrllabel1;
}

AboutPanel::~AboutPanel() = default;
