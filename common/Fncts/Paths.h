#pragma once

#include <QFileInfo>
#include <QString>

// Folder items and the absolute path texts that the preferences files store.
//
// A folder item is a QFileInfo; the default-constructed one (empty path) stands
// for "none". An alias is a symbolic link. The stored path texts join names with
// "\" from the first folder below "/" down to the item ("home\ana\Cards\a.txt");
// StoredPathToNative is the one place that turns such texts into native paths.
// Every routine here is reentrant and may run on a worker thread.
namespace Fncts {

using FolderItem = QFileInfo;

// True for the "none" folder item.
bool IsNone(const QFileInfo& item);

// True when name can be one component of a path (the one rule of
// common::isCheckedComponent: not empty, not "." or "..", no "/", "\" or control character).
bool IsPlainComponent(const QString& name);

// The "\"-joined fields of stored (one trailing "\" allowed) as a native path
// under root; every field must be a plain component. Empty when refused.
QString StoredPathToNative(const QString& stored, const QString& root);

// The absolute path text of item, ending with "\" when folderSlash is set and
// item is a folder. Empty for none or for a name that holds a "\".
QString AbsPath_f(const QFileInfo& item, bool folderSlash);

// The item's absolute path as the system writes it, for showing to the user:
// AbsPath_f's stored text made native by StoredPathToNative ("/home/ana/Cards/"
// for "home\ana\Cards\"), a folder ending with "/" when folderSlash is set.
// Empty where AbsPath_f or StoredPathToNative gives nothing.
QString NativePath_f(const QFileInfo& item, bool folderSlash);

// The item that an absolute path text names, or none. The folders on the way
// must exist; the last name may not (a new file in an existing folder). A last
// name that is a link is kept as the link when keepAlias is set, else resolved.
QFileInfo GetFitemAbsPath(const QString& path, bool keepAlias);

// The name's text from its last "." on ("photo.JPG" gives ".JPG"); empty when
// the name has no dot or is a hidden name with a single leading dot.
QString Extension_f(const QFileInfo& item);

// True when item is not none and exists (a link is tested itself, not its
// target); with checkAlias, a link must also lead to an existing item that is
// not itself a link.
bool PasNil_Existe_Alias(const QFileInfo& item, bool checkAlias);

// True when item, read afresh, passes PasNil_Existe_Alias with its alias test
// and is a folder (a link to one included): a file of that name is none.
bool EstDossierUtilisable(const QFileInfo& item);

// The item that item refers to: a link's target (one level), else a fresh item
// for the same entry; none for none.
QFileInfo GetTargetItem_f(const QFileInfo& item);

// A fresh item for the same entry (a link stays the link), so that its state is
// read anew; none for none.
QFileInfo MemeItem(const QFileInfo& item);

} // namespace Fncts
