/*
 * Builds, reads and checks the two text forms that name a card-game folder: "\folder\name", and a
 * local URL, a Tab and a name. Outgoing text runs from writeHandOver through outsideReference;
 * incoming text enters at parseHandOver, which removes the marker and then tests the form it
 * finds. Both directions pass URLs through localPathOfUrl and names through isCheckedComponent, so
 * writer and reader apply the same tests. RetNomJeuSon only cuts out the name field;
 * verifiedGameName adds the checks. Refusal shows as an empty text or a Refused status.
 */
#include "GameRef.h"

#include "CardGameFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace common {

namespace {

const QString kFilePrefix = QStringLiteral("file:///");

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// A "file:///" URL naming a local folder: no Tab or other control character
// before or after decoding, valid in strict mode, no host.
QString localPathOfUrl(const QString& url)
{
    if (!url.startsWith(kFilePrefix) || hasControlCharacter(url))
        return {};
    // The default tolerant mode would repair a stray "%"; strict mode makes such a URL invalid.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile() || !parsed.host().isEmpty())
        return {};
    const QString path = parsed.toLocalFile();
    if (path.isEmpty() || hasControlCharacter(path))
        return {};
    return path;
}

} // namespace

QString RetNomJeuSon(const QString& reference, bool outsideAdmitted, QString* internalError)
{
    if (reference.startsWith(u'\\')) {
        // The leading "\" yields an empty first field: "\DurazEdezi\Classic" splits into "",
        // "DurazEdezi" and "Classic". A doubled or final "\" adds a field and so gives the empty
        // text.
        const QStringList fields = reference.split(u'\\');
        return fields.size() == 3 ? fields.at(2) : QString();
    }
    if (!outsideAdmitted)
        return {};
    // Reporting does not stop the parse: "abc", a Tab and "Zoo" sets the message and still returns
    // "Zoo". Otherwise *internalError is left untouched, so the caller must pass it in empty to
    // tell the cases apart.
    if (!reference.startsWith(kFilePrefix) && internalError) {
        *internalError = QStringLiteral("Error ! Please contact the authors, RetNomJeuSon\n"
                                        "CePath should begin with 'file:///' :")
            + reference;
    }
    const QStringList fields = reference.split(u'\t');
    return fields.size() == 2 ? fields.at(1) : QString();
}

QString RetNomGrp(const QString& folderName)
{
    const qsizetype first = folderName.indexOf(u'#');
    // Covers both a missing "#" (-1) and a leading one (0). "Zoo#Lions" gives 3, and left(4)
    // returns "Zoo#".
    if (first < 1)
        return {};
    if (folderName.indexOf(u'#', first + 1) >= 0)
        return {};
    return folderName.left(first + 1);
}

bool isStorableInReference(const QString& name)
{
    return isCheckedComponent(name);
}

QString insideReference(const QString& folderWord, const QString& name)
{
    // Both parts are tested because a "\" inside either would add a field, and readers require
    // exactly three.
    if (!isStorableInReference(folderWord) || !isStorableInReference(name))
        return {};
    return u'\\' + folderWord + u'\\' + name;
}

QString outsideReference(const QString& folderPath)
{
    const QFileInfo info(folderPath);
    // fileName() is empty for a path ending in "/", so callers pass the folder without a final
    // slash.
    const QString name = info.fileName();
    if (!isStorableInReference(name))
        return {};
    // Full encoding turns a space into %20 and a Tab into %09, so the Tab added below is the only
    // one in the reference.
    const QString url = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    // Reads the URL back before handing it out: a parent folder with a control character in its
    // name encodes well but would be refused by parseHandOver.
    if (localPathOfUrl(url).isEmpty())
        return {};
    return url + u'\t' + name;
}

QString normaliseInsideReference(const QString& reference)
{
    QString out;
    out.reserve(reference.size());
    for (const QChar c : reference) {
        // Compares with the output, not the input, so a run of any length leaves one "\".
        // "\\A\\B\" becomes "\A\B\" here, and the single chop below then gives "\A\B".
        if (c == u'\\' && out.endsWith(u'\\'))
            continue;
        out += c;
    }
    if (out.endsWith(u'\\'))
        out.chop(1);
    return out;
}

QString outsideReferenceFolder(const QString& reference)
{
    if (!reference.startsWith(kFilePrefix))
        return {};
    // The URL must be cut off first, since localPathOfUrl refuses a Tab. The loop below leaves a
    // bare "/" as it is.
    QString path = localPathOfUrl(reference.section(u'\t', 0, 0));
    // "file:///…/Zoo/" names the folder Zoo, whose name the callers take.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString verifiedGameName(const QString& reference, const QString& folderPath)
{
    const QString name = RetNomJeuSon(reference, true);
    // cleanPath drops a final "/", without which fileName() would be empty for "/games/Zoo/". The
    // comparison is case-sensitive.
    if (!isCheckedComponent(name) || QFileInfo(QDir::cleanPath(folderPath)).fileName() != name)
        return {};
    return name;
}

HandOver parseHandOver(const QString& clipboardText)
{
    const QString prefix = QString::fromUtf16(kHandOverMarker) + u'\t';
    HandOver result;
    if (!clipboardText.startsWith(prefix))
        return result;
    // Set before the checks, so each early return below reports a refusal.
    result.status = HandOverStatus::Refused;
    const QString reference = clipboardText.mid(prefix.size());

    if (reference.startsWith(u'\\')) {
        // Only this form can be tested whole; the URL form needs its one Tab and is tested field
        // by field.
        if (hasControlCharacter(reference))
            return result;
        const QString normal = normaliseInsideReference(reference);
        const QStringList fields = normal.split(u'\\');
        if (fields.size() != 3 || !isCheckedComponent(fields.at(1)) || !isCheckedComponent(fields.at(2)))
            return result;
        result.status = HandOverStatus::Accepted;
        result.reference = normal;
        return result;
    }

    const QStringList fields = reference.split(u'\t');
    if (fields.size() != 2 || !isCheckedComponent(fields.at(1)))
        return result;
    // The name must be the folder's own: a hand-over that names one folder
    // and points at another would load a card game under a wrong name.
    const QString path = localPathOfUrl(fields.at(0));
    if (path.isEmpty() || QFileInfo(QDir::cleanPath(path)).fileName() != fields.at(1))
        return result;
    result.status = HandOverStatus::Accepted;
    // Kept as received, so a final "/" may remain in the URL; outsideReferenceFolder removes it
    // from the path.
    result.reference = reference;
    return result;
}

QString writeHandOver(const QString& folderPath)
{
    const QString reference = outsideReference(folderPath);
    if (reference.isEmpty())
        return {};
    return QString::fromUtf16(kHandOverMarker) + u'\t' + reference;
}

} // namespace common
