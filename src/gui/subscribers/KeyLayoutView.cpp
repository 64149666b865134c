/*
 * Fills a fixed form with the labels of the key modules and of twelve further keys. The first show
 * runs FormShow, which sets the module texts from the language alone and then reads the twelve
 * labels from the data folder for the version and language. If that read fails or finds nothing,
 * the module texts stay and the error is shown.
 */
#include "gui/subscribers/KeyLayoutView.h"

#include "core/base/MessageBox.h"
#include "core/base/ProgramContext.h"
#include "core/base/Translation.h"
#include "core/subscribers/KeyLayout.h"
#include "gui/base/HelpWindow.h"
#include "gui/base/TranslateControls.h"
#include "gui/db/CenterForm.h"
#include "platform/store/StoreError.h"
#include "ui_KeyLayoutView.h"

#include <QGroupBox>
#include <QLabel>

namespace cordavo {

TfrmShowTapro::TfrmShowTapro(const QString& cordlessVersionName, int language, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmShowTapro>()), versionName_(cordlessVersionName),
      language_(language) {
    ui->setupUi(this);
    connect(ui->BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnHelp, &QPushButton::clicked, this, [this] {
        auto* help = new THelpWindow(this);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowContents();
    });
}

TfrmShowTapro::~TfrmShowTapro() = default;

void TfrmShowTapro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later show events, such as after minimising, neither read the table nor report an error
    // again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmShowTapro::FormShow() {
    TranslateControls(this);
    CenterForm(this);
    const bool english = language_ == 1;
    for (int module = 1; module <= 4; ++module) {
        // The group boxes are numbered one higher than the modules: module 1 is GroupBox2, module
        // 4 is GroupBox5. The result is used unchecked, so the form must contain these names.
        findChild<QGroupBox*>(QStringLiteral("GroupBox%1").arg(module + 1))
            ->setTitle(KeyModuleCaption(module, language_));
        for (int key = 1; key <= 15; ++key) {
            // Module 2, key 7 is lblModule2_7; the form needs all fifteen labels for each of the
            // four modules.
            auto* label = findChild<QLabel*>(QStringLiteral("lblModule%1_%2").arg(module).arg(key));
            label->setText(KeyModuleLabel(key, language_));
            label->setMinimumWidth(english ? 55 : 33); // wider where the font needs it
        }
    }
    const QString dataFolder = Program().ProgramFolder() + QStringLiteral("Data");
    KeyLayout layout;
    try {
        layout = ReadKeyLayout(dataFolder, versionName_, language_);
    } catch (const StoreError& e) {
        ShowMsg(e.Message(), MessageKind::Error, BtnOk, false);
        return;
    }
    if (layout.outcome == KeyLayout::Outcome::NoTable) {
        ShowMsg(Translate("Tastenstandard nicht vorhanden!"), MessageKind::Error, BtnOk, false);
        return;
    }
    if (layout.outcome == KeyLayout::Outcome::NoRow) {
        ShowMsg(Translate("Tastenstandard nicht vorhanden!") + " (QMX: " + versionName_ +
                    " / LANG: " + QString::number(language_) + ")",
                MessageKind::Error, BtnOk, false);
        return;
    }
    // Keys count from 1 and the list from 0, so lblZefit12_1 takes entry 0. A list with fewer than
    // twelve entries leaves the remaining labels empty.
    for (int key = 1; key <= 12; ++key)
        findChild<QLabel*>(QStringLiteral("lblZefit12_%1").arg(key))->setText(layout.labels.value(key - 1));
}

void ShowKeyLayout(QWidget* owner, const QString& cordlessVersionName, int language) {
    TfrmShowTapro view(cordlessVersionName, language, owner);
    view.exec();
}

} // namespace cordavo
