#pragma once

#include <QImage>
#include <QString>

#include <array>

// The pictures of the error-log status column (the window's image list
// "IMG"), 16 x 16 pixels each, drawn once by code:
//   0 "ERRO"      an empty check box
//   1 "CORRIGIR"  a check box with a green tick (also any unknown status)
//   2 "OK"        a blue round badge with the letters OK
//   3 "XX"        a red round badge with the letters NO
class StatusIcons {
public:
    static constexpr int kSize = 16;
    static constexpr int kCount = 4;

    StatusIcons();

    // The picture that stands for a TIPO_LOG value.
    static int indexOf(const QString& TIPO_LOG);
    const QImage& image(int index) const { return m_images.at(static_cast<std::size_t>(index)); }

private:
    std::array<QImage, kCount> m_images;
};
