#pragma once

#include <QWidget>

namespace relquill {

// A 10 x 10 square: green (#008000) when on, grey (#808080) when off. Only a real change is reported.
class IndicatorLight : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorLight(QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

signals:
    void switched(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
};

} // namespace relquill
