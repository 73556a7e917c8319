#pragma once

#include <QStringList>

class Preferences;

// The recently opened project files, most recent first, kept in the
// preference "KPRecentDocuments" and flushed at every change.
class KPRecentFiles
{
public:
    static constexpr int kMaxEntries = 10;

    // The store must outlive it.
    explicit KPRecentFiles(Preferences *prefs);

    QStringList paths() const;
    // The entries whose file is still there (the menu shows these).
    QStringList existingPaths() const;
    // Puts path first, dropping an equal entry and the oldest past the cap.
    void add(const QString &path);
    void remove(const QString &path);
    void clear();

private:
    void store(const QStringList &paths);

    Preferences *m_prefs = nullptr;
};
