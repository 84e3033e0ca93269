#pragma once

#include <QWidget>

// The animated picture of the busy panel: a ring of dots whose bright dot
// moves one step at every frame. The owner advances the frames, so the
// picture moves only while the window processes its events.
class AnimacaoCarregando : public QWidget {
    Q_OBJECT
public:
    static constexpr int kQuadros = 12;

    explicit AnimacaoCarregando(QWidget* parent = nullptr);

    void avanca();
    int quadro() const { return m_quadro; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_quadro = 0;
};
