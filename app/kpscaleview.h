#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QSlider;

// The pop-up panel of the zoom gauge: a vertical scale slider over a dark
// groove.
class KPSliderView : public QWidget
{
    Q_OBJECT

public:
    explicit KPSliderView(QWidget *parent = nullptr);
    QSlider *slider() const { return m_scaleSlider; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSlider *m_scaleSlider = nullptr;
};

// The zoom gauge beside the ruler (15 x 57): zoom-in on top, zoom-out
// below, both repeating while held; a click on its middle shows the slider
// panel at the top right corner of the gauge's grandparent. The panel goes
// away when the mouse is released on any slider of the application, or when
// the chart scrolls (removeScaleSlider).
class KPScaleView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 15;
    static constexpr int kHeight = 57;

    explicit KPScaleView(QWidget *parent = nullptr);
    ~KPScaleView() override;

    // The ruler's pixels per day, given to the slider when it opens.
    std::function<float()> rulerScale;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_isEnabled; }
    bool sliderIsDisplayed() const { return m_sliderIsDisplayed; }
    QRect sliderRect() const { return m_sliderRect; }
    KPSliderView *sliderView() const { return m_slidderView; }
    QAbstractButton *topButton() const { return m_topButton; }
    QAbstractButton *bottomButton() const { return m_bottomButton; }

    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

public Q_SLOTS:
    void zoomIn();
    void zoomOut();
    void toggleDisplayView();
    void removeScaleSlider();

Q_SIGNALS:
    void increaseScaleRequested();
    void decreaseScaleRequested();
    // The slider moved: its value is the new pixels per day.
    void changeScaleRequested(int pixelsPerDay);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractButton *m_topButton = nullptr;
    QAbstractButton *m_bottomButton = nullptr;
    QRect m_topRect{0, 0, kWidth, 15};
    QRect m_middleRect{0, 15, kWidth, 27};
    QRect m_bottomRect{0, 42, kWidth, 15};
    QRect m_sliderRect;
    KPSliderView *m_slidderView = nullptr;
    bool m_sliderIsDisplayed = false;
    bool m_isEnabled = true;
};
