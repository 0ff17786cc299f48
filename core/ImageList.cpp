/*
 * Keeps a list of images of one size and hands them out by index. Attach fixes the size and must
 * come first, since the adding methods store nothing before it. Pictures, icon files and file type
 * icons are each decoded in their own way and then pass through add, which is the single place
 * that scales and stores.
 */
#include "core/ImageList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>
#include <QtEndian>

QImage ImageList::ThumbnailFromBytes(const QByteArray& bytes) const
{
    QImage picture;
    // The size test also covers a call before Attach, when width and height are still 0.
    if (bytes.isEmpty() || !picture.loadFromData(bytes) || m_width <= 0 || m_height <= 0)
        return {};
    QImage thumbnail(m_width, m_height, QImage::Format_RGB32);
    thumbnail.fill(Qt::black);
    QPainter p(&thumbnail);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(thumbnail.rect(), picture);
    return thumbnail;
}

QImage ImageList::ThumbnailFromFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ThumbnailFromBytes(file.readAll());
}

void ImageList::Attach(QAbstractItemView* list, int width, int height)
{
    // Leaves before setIconSize, so a second list control passed here does not get the icon size.
    if (m_exists)
        return;
    m_exists = true;
    m_width = width;
    m_height = height;
    if (list)
        list->setIconSize(QSize(width, height));
}

int ImageList::add(const QImage& image)
{
    if (!m_exists || image.isNull())
        return -1;
    // Ensures that each stored image has exactly the list's size; a 32 x 16 image in a 16 x 16
    // list is squeezed in width only.
    m_images.append(image.size() == QSize(m_width, m_height)
                        ? image
                        : image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return static_cast<int>(m_images.size()) - 1;
}

int ImageList::AddPicture(const QByteArray& bytes)
{
    return add(ThumbnailFromBytes(bytes));
}

int ImageList::AddIconBytes(const QByteArray& iconFile)
{
    // Directory entry 0 at offset 6: width, height, colours, reserved (a byte
    // each), planes, bits per pixel (16 bits each), image size and offset (32 bits each).
    constexpr int kEntry = 6;
    constexpr int kEntrySize = 16;
    if (iconFile.size() < kEntry + kEntrySize)
        return -1;
    const auto* data = reinterpret_cast<const uchar*>(iconFile.constData());
    // Bytes 14 to 17 and 18 to 21 of the file. The check below compares the offset first, so the
    // subtraction cannot wrap: in a file of 1000 bytes, offset 900 and size 200 fail because only
    // 100 bytes remain.
    const quint32 size = qFromLittleEndian<quint32>(data + kEntry + 8);
    const quint32 offset = qFromLittleEndian<quint32>(data + kEntry + 12);
    // The entry's numbers come from the file: an image outside it is no image.
    if (size == 0 || offset > quint32(iconFile.size()) || size > quint32(iconFile.size()) - offset)
        return -1;
    // Builds an icon file with just this image, so the decoder has no other size to choose. The
    // count becomes 1, and the image now follows the 6 + 16 header bytes, so its offset is
    // rewritten to 22.
    QByteArray single;
    single.append(iconFile.constData(), 4);  // reserved, type
    const char one[2] = {1, 0};
    single.append(one, 2);
    QByteArray entry(iconFile.constData() + kEntry, kEntrySize);
    const quint32 newOffset = qToLittleEndian<quint32>(kEntry + kEntrySize);
    entry.replace(12, 4, reinterpret_cast<const char*>(&newOffset), 4);
    single.append(entry);
    single.append(iconFile.constData() + offset, int(size));
    QImage image;
    // The second try reads the image bytes alone, which works for an entry that is a complete
    // picture file such as a PNG.
    if (!image.loadFromData(single, "ICO") && !image.loadFromData(iconFile.mid(int(offset), int(size))))
        return -1;
    return add(image);
}

int ImageList::AddFileTypeIcon(const QString& fileName)
{
    const int dot = int(fileName.lastIndexOf(u'.'));
    // "a.tar.gz" gives ".gz"; without a dot the whole name is appended to "file".
    const QString extension = dot >= 0 ? fileName.mid(dot) : fileName;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension,
                                                           QMimeDatabase::MatchExtension);
    // From specific to general: the type's own theme icon, its generic one, then the style's plain
    // file icon.
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return add(icon.pixmap(m_width, m_height).toImage());
}

QImage ImageList::image(int index) const
{
    // The -1 of a failed add is accepted here and gives a null image.
    return index >= 0 && index < m_images.size() ? m_images.at(index) : QImage();
}

QIcon ImageList::icon(int index) const
{
    const QImage img = image(index);
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

void ImageList::Destroy()
{
    // Width and height stay set, so thumbnails can still be made at the old size.
    RemoveAll();
    m_exists = false;
}
