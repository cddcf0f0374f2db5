// Reads one package description ("package.xml") and adds its rows to the selection lists.
#pragma once

#include <cstddef>
#include <string>

#include "installer/window/model/installer_integrity.h"

class LoadTrace;
class SelectionLists;
class TreeListing;
class TXMLNode;

// Loads the package description at fileName (a full path): rewrites its placeholders, evaluates
// the package's checks and each command's architecture, file and checks, and adds a detail row
// per listed command and a main row per new package name to lists (each row's check state is
// set after it is added, which runs the lists' rules). A missing, unreadable or empty file, a
// failing package check or a package without "install" adds nothing.
//
// A file whose text, serialised or with any of its placeholders replaced, would pass
// PackageTextLimit of its length counts as unreadable and adds nothing; the work stops there.
//
// With the listing the package search made, an installer the listing certainly lacks is not
// asked of the file system. With a trace, whatever is left out is told to it with the reason.
void LoadPackageFile(const std::u16string& fileName, SelectionLists& lists, const TreeListing* listing = nullptr,
                     LoadTrace* trace = nullptr);

// The integrity attributes of a "cmd" element ("sha256", "signer", "thumbprint"; names without
// regard to case, values as written), each none when missing.
InstallerIntegrity IntegrityOf(TXMLNode* cmd);

// Why a command is left out under RunOptions.RequireIntegrity when it names nothing to check.
inline constexpr char16_t kNoIntegrityReason[] =
    u"no sha256, signer or thumbprint, and integrity is required (/requireintegrity)";

// The most code units a package file's text may grow to on its way through the loader: the
// serialised document (the writer indents every line by its depth, so nesting d levels deep costs
// about d * d) and each stage of its placeholder replacement (variables whose values repeat other
// variables double the text with each one). A real package grows to a few times its own length
// at most, through indentation and through paths put in for %package%\ and %app%\, and any
// package may grow to kPackageTextMinimumLimit. Past the larger of the two a text would cost
// memory and time out of all proportion to the file, so the file is given up there. The factor
// stays small because the text is held next to the document, and copied while it grows, in what
// may be a 32-bit process.
inline constexpr std::size_t kPackageTextMinimumLimit = std::size_t{4} << 20;  // 8 MB of UTF-16
inline constexpr std::size_t kPackageTextGrowth = 8;
// max(kPackageTextMinimumLimit, kPackageTextGrowth * sourceLength), for a file whose decoded
// text has sourceLength code units.
std::size_t PackageTextLimit(std::size_t sourceLength);
