#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

class QAbstractItemView;

// Fixed-size images for the rows of a list control: picture thumbnails or
// the icons of file types. The list control shows them; the image list owns
// them. Every add returns the new image's index, or -1 when nothing was
// added (bytes that are no picture, or no image list attached).
class ImageList {
public:
    // Creates the image list of width x height images and gives the list
    // control that icon size; an image list that exists already stays as it is.
    void Attach(QAbstractItemView* list, int width, int height);
    bool exists() const { return m_exists; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    int AddPicture(const QByteArray& bytes);
    // Exactly width x height, the aspect ratio not kept, transparent parts
    // black; a null image for bytes that are no picture.
    QImage ThumbnailFromBytes(const QByteArray& bytes) const;
    QImage ThumbnailFromFile(const QString& path) const;
    // The first image of an icon file's directory.
    int AddIconBytes(const QByteArray& iconFile);
    // The icon of the file type named by the extension (from the last ".");
    // no file is read.
    int AddFileTypeIcon(const QString& fileName);

    int Count() const { return static_cast<int>(m_images.size()); }
    QImage image(int index) const;
    QIcon icon(int index) const;
    void RemoveAll() { m_images.clear(); }
    // A later Attach creates a new image list.
    void Destroy();

private:
    int add(const QImage& image);

    bool m_exists = false;
    int m_width = 0;
    int m_height = 0;
    QList<QImage> m_images;
};
