#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The user's own WebDAV account: the folder that stands for the remote disk
// (a base URL), and the credentials for it. It lives in a small settings file
// of its own in the config folder, so the upload program can use it without
// reading any preference of the application.
struct WebDavAccount
{
    QUrl baseUrl;
    QString user;
    QString password;

    // An http or https URL with a host.
    bool isValid() const;
};

class WebDavAccountFile
{
public:
    // "<config folder>/keplan-webdav.conf".
    static QString defaultFilePath();

    // Absent when the file is missing, unreadable or holds no usable URL.
    static std::optional<WebDavAccount> load(const QString &filePath = defaultFilePath());
    // Writes the file readable by its owner only; false when it could not be written.
    static bool save(const WebDavAccount &account, const QString &filePath = defaultFilePath());
};
