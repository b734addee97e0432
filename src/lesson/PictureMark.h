#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class Picture;

// The mark of an instrument picture whose part sounds: a glow that follows the outline of what
// the picture shows, white next to it, then a deep blue line, then a white haze fading out, so
// that it reads on every colour of the seating plan (red, yellow, green, violet) and is as wide
// around the thinnest woodwind as around the double bass.
//
// The mark lies just behind its picture, a little larger, and follows the picture's place and
// size. The picture itself, its transparency and its click area stay as they are: clicks pass
// through the mark to whatever lies under it, and assistive technology does not see it. While the
// mark is on, assistive technology reads "speelt nu" as the picture's description.
class PictureMark : public QWidget {
    Q_OBJECT
public:
    explicit PictureMark(Picture* picture);

    Picture* picture() const { return picture_; }
    bool isMarked() const { return marked_; }
    // Repaints the mark's place only when the mark changes.
    void setMarked(bool marked);

    // Makes the glow for the picture's present size now, so that a mark is drawn without that work.
    void prepare();

signals:
    // The mark came or went (the picture's description changed with it).
    void changed(bool marked);

public:
    // How far the glow reaches out of what the picture shows, in twips of the screen's design.
    static constexpr int kGlowTwips = 120;
    // The glow around the opaque parts of `shown`, reaching `reach` pixels out on every side: an
    // image that much larger than `shown` on every side, with its pixel ratio.
    static QImage glowAround(const QImage& shown, int reach);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int reach() const;
    void followPicture();
    const QImage& glow();

    Picture* const picture_;
    const QString description_; // the picture's own, read while the mark is off
    bool marked_ = false;
    QImage glow_;
    QSize glowFor_;
    qreal glowRatio_ = 0;
};
