#pragma once

#include <memory>
#include <QFrame>

class ImageControl;
class LabelControl;
class TRUrllabel;

namespace Ui {
class AboutPanel;
}

// The About panel: the clock picture, the product name and version, the author line, a
// short comment and a mail link. The About window and the Options dialog's About page
// each hold their own copy, with its own link.
class AboutPanel : public QFrame {
    Q_OBJECT
public:
    explicit AboutPanel(QWidget* parent = nullptr);
    ~AboutPanel() override;

    // The panel's controls, in their creation order; the panel owns them.
    ImageControl* ProgramIcon = nullptr;
    LabelControl* ProductName = nullptr;
    LabelControl* Version = nullptr;
    LabelControl* Copyright = nullptr;
    LabelControl* Comments = nullptr;
    TRUrllabel* RUrllabel1 = nullptr;

private:
    std::unique_ptr<Ui::AboutPanel> m_ui;
};
