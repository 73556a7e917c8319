/*
 * Asks for a project's password in a window-modal dialog and hands the answer to a callback
 * instead of returning it, so `ask` returns as soon as the dialog is shown. The dialog is built on
 * the heap under `window` and deletes itself when closed. OK stays disabled while the field is
 * empty, and the accept handler checks the text again. The callback is moved into a shared holder
 * and taken out on the first `finished` signal, so it runs at most once, with the text or with
 * nullopt.
 */
#include "app/sheets/kppasswordsheet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// Translations use the "KPPasswordSheet" context, because the class is not a QObject and has no
// `tr` of its own.
QString tr(const char *text)
{
    return QCoreApplication::translate("KPPasswordSheet", text);
}

} // namespace

void KPPasswordSheet::ask(QWidget *window, const QString &projectName,
                          std::function<void(std::optional<QString>)> done)
{
    auto *sheet = new QDialog(window);
    sheet->setObjectName(QStringLiteral("passwordSheet"));
    // The dialog frees itself when it closes, so the caller keeps no pointer to it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(tr("Password"));

    auto *name = new QLabel(projectName);
    name->setObjectName(QStringLiteral("projectNamePassword"));
    // Plain text, so a project name containing markup characters is shown as typed.
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *prompt = new QLineEdit;
    prompt->setObjectName(QStringLiteral("projectPasswordPrompt"));
    prompt->setEchoMode(QLineEdit::Password);
    prompt->setAccessibleName(tr("Password"));

    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("validPassword"));
    ok->setDefault(true);
    // The field starts empty, so OK starts disabled; the textChanged connection below turns it on.
    ok->setEnabled(false);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelPassword"));

    auto *form = new QFormLayout;
    form->addRow(tr("Project:"), name);
    form->addRow(tr("Password:"), prompt);
    auto *layout = new QVBoxLayout(sheet);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // An empty entry cannot be confirmed, not even with Return.
    QObject::connect(prompt, &QLineEdit::textChanged, ok,
                     [ok](const QString &text) { ok->setEnabled(!text.isEmpty()); });
    // The text is checked here as well, so confirming does not rest on the button's enabled state
    // alone.
    QObject::connect(buttons, &QDialogButtonBox::accepted, sheet, [sheet, prompt] {
        if (!prompt->text().isEmpty())
            sheet->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    // Told once, whichever way the sheet ends (buttons, Escape, closing).
    auto callback = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    QObject::connect(sheet, &QDialog::finished, sheet, [callback, prompt](int result) {
        // Taking the function out leaves null behind, so a second `finished` finds nothing to
        // call.
        auto tell = std::exchange(*callback, nullptr);
        if (!tell)
            return;
        if (result == QDialog::Accepted)
            tell(prompt->text());
        else
            tell(std::nullopt);
    });
    // `open` shows the dialog and returns at once; the answer arrives later through `finished`.
    sheet->open();
    prompt->setFocus();
}
