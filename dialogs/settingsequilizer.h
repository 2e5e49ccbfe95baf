#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

class Label;
class TextButton;
class equilizerSlider;

// The picture behind the ten band sliders.
class EquilizerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit EquilizerWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

// The equaliser page of the options panel: twelve presets and ten band sliders (60 Hz to
// 12 kHz, 0..360 with 180 neutral). Every change is stored at once and announced to the
// loudspeaker output; recordings are never equalised.
class SettingsEquilizer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Presets = 12;
    static constexpr int Bands = 10;
    static constexpr int Neutral = 180;

    explicit SettingsEquilizer(QWidget* parent = nullptr);

    // The band values of a preset.
    static QList<int> presetValues(int preset);

    void load();

    int currentPreset() const { return m_currentPreset; }
    const QList<TextButton*>& presetButtons() const { return m_buttons; }
    const QList<equilizerSlider*>& sliders() const { return m_sliders; }
    QList<int> values() const;

public slots:
    void sliderMoved();
    // Stores the preset and the values as one change and announces them; false when that
    // failed (the page then shows what is stored).
    bool slotSave();
    void slotSetEq(int index);

private:
    void showValues(const QList<int>& values);
    void markPreset(int index);

    int m_currentPreset = -1;
    EquilizerWidget* m_picture;
    Label* m_presetTitle;
    Label* m_manualTitle;
    QList<TextButton*> m_buttons;
    QList<equilizerSlider*> m_sliders;
};
