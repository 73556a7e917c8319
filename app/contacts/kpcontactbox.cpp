/*
 * Shows one contact in a two-page stack: a greyed label when there is none, otherwise a picture, a
 * bold name, the first e-mail address as a flat link-styled button, a card button and a form of
 * address rows that hide when empty. showContact keeps a copy of the contact, and the two slots
 * read that copy later: the mail button builds its URL through mailtoUrl, and the card button
 * opens the card file, both through QDesktopServices. Every failure of either slot goes through
 * reportFailure, which logs it, opens an alert over the window and emits failed.
 */
#include "app/contacts/kpcontactbox.h"

#include "platform/kpcheck.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The picture label is fixed to this square, and photos are scaled into it keeping their aspect
// ratio; a 96×64 photo becomes 48×32.
constexpr int kPictureSize = 48;

// Builds a value label that wraps long text and lets the user select it with the mouse, but not
// edit it; the caller's layout takes ownership.
QLabel *valueLabel(const char *objectName)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

KPContactBox::KPContactBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KPIABBox"));
    m_stack = new QStackedWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    // The empty page is disabled so that its text is drawn greyed.
    m_empty = new QLabel(tr("No contact for this resource"));
    m_empty->setObjectName(QStringLiteral("KPIABEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setEnabled(false);

    m_ressources = new QWidget;
    m_ressources->setObjectName(QStringLiteral("KPIABRessources"));
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("KPIABImage"));
    m_image->setFixedSize(kPictureSize, kPictureSize);
    m_image->setAlignment(Qt::AlignCenter);
    m_name = valueLabel("KPIABName");
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    // A flat button rather than a link label, so that a click goes through clicked to
    // resourceWriteEMail.
    m_mail = new QPushButton;
    m_mail->setObjectName(QStringLiteral("KPIABMail"));
    m_mail->setFlat(true);
    m_mail->setCursor(Qt::PointingHandCursor);
    m_mail->setStyleSheet(
        QStringLiteral("QPushButton { color: #1a4fd6; text-decoration: underline; "
                       "text-align: left; border: none; padding: 0; }"));
    m_mail->setToolTip(tr("Write an e-mail"));
    m_card = new QToolButton;
    m_card->setObjectName(QStringLiteral("KPIABCard"));
    m_card->setText(tr("Card"));
    m_card->setToolTip(tr("Open the contact's card"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_image, 0, Qt::AlignTop);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_mail, 0, Qt::AlignLeft);
    nameColumn->addWidget(m_card, 0, Qt::AlignLeft);
    nameColumn->addStretch();
    // Stretch factor 1 gives the name column all the spare width, so the picture keeps its fixed
    // size.
    top->addLayout(nameColumn, 1);

    m_phone = valueLabel("KPIABPhone");
    m_mobile = valueLabel("KPIABMobile");
    m_company = valueLabel("KPIABCompanie");
    m_street = valueLabel("KPIABStreet");
    m_city = valueLabel("KPIABCity");
    m_state = valueLabel("KPIABState");
    m_country = valueLabel("KPIABCountry");
    m_form = new QFormLayout;
    // Lets the wrapped value labels take the whole width of the form.
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->addRow(tr("Phone"), m_phone);
    m_form->addRow(tr("Mobile"), m_mobile);
    m_form->addRow(tr("Company"), m_company);
    m_form->addRow(tr("Street"), m_street);
    m_form->addRow(tr("City"), m_city);
    m_form->addRow(tr("State"), m_state);
    m_form->addRow(tr("Country"), m_country);

    auto *layout = new QVBoxLayout(m_ressources);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addLayout(m_form);

    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_ressources);
    connect(m_mail, &QPushButton::clicked, this, &KPContactBox::resourceWriteEMail);
    connect(m_card, &QToolButton::clicked, this, &KPContactBox::openAddressBook);
    // Starts on the empty page, with no contact held, so both slots do nothing until showContact
    // gets one.
    showContact(std::nullopt);
}

// An empty text hides the whole row, its caption included, so the form lists only the filled
// lines.
void KPContactBox::setRow(QWidget *field, QLabel *label, const QString &text)
{
    label->setText(text);
    m_form->setRowVisible(field, !text.isEmpty());
}

void KPContactBox::showContact(const std::optional<KPContact> &contact)
{
    // The copy is stored before the early return, so after an empty call the slots see nullopt and
    // return.
    m_contact = contact;
    if (!contact) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // The pixmap stays null when the photo is empty or cannot be decoded, which hides the image
    // label in both cases; clear() drops the previous contact's picture.
    QPixmap picture;
    if (!contact->photo.isEmpty() && picture.loadFromData(contact->photo))
        m_image->setPixmap(picture.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
    else
        m_image->clear();
    m_image->setVisible(!picture.isNull());
    m_name->setText(contact->fullName);
    // value(0) yields an empty string on an empty list, and an empty address hides the button.
    const QString email = contact->emails.value(0);
    m_mail->setText(email);
    m_mail->setVisible(!email.isEmpty());
    // Without a path the card button stays visible but disabled; openAddressBook still checks that
    // the file exists.
    m_card->setEnabled(!contact->cardPath.isEmpty());
    setRow(m_phone, m_phone, contact->phone);
    setRow(m_mobile, m_mobile, contact->mobile);
    setRow(m_company, m_company, contact->company);
    setRow(m_street, m_street, contact->street);
    setRow(m_city, m_city, contact->city);
    setRow(m_state, m_state, contact->state);
    setRow(m_country, m_country, contact->country);
    m_stack->setCurrentWidget(m_ressources);
}

// The address is trimmed first, so surrounding spaces are not encoded as %20. For example,
// "a?cc=b@x" becomes "mailto:a%3Fcc%3Db@x", which has no query part; non-ASCII characters are
// encoded as their UTF-8 bytes.
QUrl KPContactBox::mailtoUrl(const QString &address)
{
    // Kept as written: the characters an address commonly holds. Everything
    // else, "?" "&" "#" ";" "=" "," "%" and "/" among them, is encoded.
    const QByteArray encoded = QUrl::toPercentEncoding(address.trimmed(), "@!$'()*+:");
    return QUrl::fromEncoded("mailto:" + encoded, QUrl::StrictMode);
}

// Returns silently without a contact; a missing card is reported by the contact's name, an
// unopenable one by its path.
void KPContactBox::openAddressBook()
{
    if (!m_contact)
        return;
    const QString path = m_contact->cardPath;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        reportFailure(
            tr("The card of %1 is no longer in the contacts folder.").arg(m_contact->fullName));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        reportFailure(tr("No program could open the card %1.").arg(path));
}

// Does nothing without a contact or an address; the mail button is hidden in that case anyway.
void KPContactBox::resourceWriteEMail()
{
    if (!m_contact || m_contact->emails.isEmpty())
        return;
    const QString address = m_contact->emails.first();
    if (!QDesktopServices::openUrl(mailtoUrl(address)))
        reportFailure(tr("No mail program could write to %1.").arg(address));
}

// The box is parented to the window and deletes itself on close; open() returns at once, so failed
// is emitted before the user dismisses the alert.
void KPContactBox::reportFailure(const QString &message)
{
    qCWarning(KP_LOG_CATEGORY).noquote() << message;
    auto *box =
        new QMessageBox(QMessageBox::Warning, tr("Alert"), message, QMessageBox::Ok, window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    Q_EMIT failed(message);
}
