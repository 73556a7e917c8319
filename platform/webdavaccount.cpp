/*
 * Stores the WebDAV account in an INI settings file under three fixed keys. load goes on only for
 * an existing file that QSettings parses without error, builds the account from the trimmed URL
 * and the raw user and password, and returns it only when isValid accepts the URL. save creates
 * the file with owner-only permissions before the password is written, then syncs and applies the
 * permissions again, reporting success only when both the write and the permission change succeed.
 */
#include "platform/webdavaccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kUrlKey = QStringLiteral("account/url");
const QString kUserKey = QStringLiteral("account/user");
const QString kPasswordKey = QStringLiteral("account/password");

} // namespace

bool WebDavAccount::isValid() const
{
    const QString scheme = baseUrl.scheme().toLower();
    return baseUrl.isValid() && (scheme == u"http" || scheme == u"https") &&
           !baseUrl.host().isEmpty();
}

QString WebDavAccountFile::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/keplan-webdav.conf");
}

std::optional<WebDavAccount> WebDavAccountFile::load(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        return std::nullopt;
    QSettings settings(filePath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    WebDavAccount account;
    // In strict mode a URL with invalid characters is not repaired but left invalid, so isValid
    // rejects it and load returns nothing.
    account.baseUrl = QUrl(settings.value(kUrlKey).toString().trimmed(), QUrl::StrictMode);
    account.user = settings.value(kUserKey).toString();
    account.password = settings.value(kPasswordKey).toString();
    if (!account.isValid())
        return std::nullopt;
    return account;
}

bool WebDavAccountFile::save(const WebDavAccount &account, const QString &filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // Create the file private before the password goes into it.
    {
        QFile file(filePath);
        // ReadWrite creates a missing file without truncating an existing one, so the permissions
        // can be narrowed before any account data is in it.
        if (!file.open(QIODevice::ReadWrite))
            return false;
        if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            return false;
    }
    QSettings settings(filePath, QSettings::IniFormat);
    settings.setValue(kUrlKey, account.baseUrl.toString());
    settings.setValue(kUserKey, account.user);
    settings.setValue(kPasswordKey, account.password);
    settings.sync();
    // sync forces the write so status reflects it; the permissions are set once more so the result
    // also says whether the file ends up owner-only.
    return settings.status() == QSettings::NoError &&
           QFile::setPermissions(filePath, QFile::ReadOwner | QFile::WriteOwner);
}
