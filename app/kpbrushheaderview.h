#pragma once

#include <QWidget>

// A thin header strip with a brushed-metal look and an embossed centred
// title, used above the panes of the main window.
class KPBrushHeaderView : public QWidget
{
    Q_OBJECT

public:
    explicit KPBrushHeaderView(const QString &title = {}, QWidget *parent = nullptr);

    void setStringValue(const QString &title);
    QString stringValue() const { return m_title; }

    QSize sizeHint() const override { return QSize(120, 20); }

    // The strip's picture, drawn once per size.
    static QImage metalColumnHeader(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};
