/*
 * Fills the skin slots of C_RJStyle from enciphered picture files. LoadSkin runs through the names
 * by slot and calls LoadFromCryptData, which reads a file, deciphers it in memory and decodes the
 * picture. The constructor must run first for the skin folder to be set, and LoadSkin must succeed
 * before the style is used for drawing.
 */
#include "gui/kit/StyleCrypt.h"

#include "base/Crypt.h"
#include "base/Log.h"

#include <QBitmap>
#include <QFile>

// The macro declares the resource's loader where it stands: it must stay
// outside any namespace.
void RegisterSkinResource()
{
    Q_INIT_RESOURCE(skin);
    Q_INIT_RESOURCE(translation);
}

namespace {

// Joined to the file name as it is, so it must end with a separator. Constructing another style
// replaces it for all later loads.
QString g_skinFolder;

// Pictures whose corner colour becomes transparent once loaded.
constexpr int kMaskedSlots[] = {C_RJStyle::ProgressBoxPicture, C_RJStyle::RadioOff, C_RJStyle::RadioOn,
                                C_RJStyle::ButtonFace};

const QString kLoadLine = QStringLiteral("-Error-C_RJStyleCrypt::LoadFromCryptData() > ");

} // namespace

C_RJStyleCrypt::C_RJStyleCrypt(const TextStyle* textStyles, const QColor& highlightColour,
                               const QColor& buttonColour, const QString& skinFolder)
    : C_RJStyle(textStyles, highlightColour, buttonColour)
{
    g_skinFolder = skinFolder;
}

QPixmap C_RJStyleCrypt::LoadFromCryptData(const QString& name, bool* ok)
{
    if (ok)
        *ok = false;
    const QString file = name + QStringLiteral(".dat");
    QFile data(g_skinFolder + file);
    if (!data.exists()) {
        if (!name.isEmpty())
            LogText(1, kLoadLine + file + QStringLiteral(" does not exist"));
        QPixmap white(1, 1);
        white.fill(Qt::white);
        return white;
    }
    if (!data.open(QIODevice::ReadOnly)) {
        LogText(1, kLoadLine + QStringLiteral("cannot open ") + file);
        return QPixmap();
    }
    const std::optional<QByteArray> plain = DeCryptBuffer(data.readAll());
    data.close();
    QPixmap picture;
    // Names ending ".bmp" hold PNG bytes too: the format comes from the data.
    if (!plain || !picture.loadFromData(*plain)) {
        LogText(1, kLoadLine + QStringLiteral("cannot decode ") + file);
        return QPixmap();
    }
    if (ok)
        *ok = true;
    return picture;
}

bool C_RJStyleCrypt::LoadSkin(const C_RJSkinNames& names)
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        bool ok = false;
        m_pictures[size_t(slot)] = LoadFromCryptData(names[size_t(slot)], &ok);
        if (!ok && !names[size_t(slot)].isEmpty())
            return false;
    }
    // Reached only when no named picture failed, so the masks are made from loaded pictures.
    for (const int slot : kMaskedSlots) {
        QPixmap& picture = m_pictures[size_t(slot)];
        picture.setMask(picture.createHeuristicMask(true));
    }
    return true;
}
