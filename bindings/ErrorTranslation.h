#pragma once
// Keeps error messages readable when they quote bytes that are not UTF-8.

namespace Tarquell {

// Messages can quote template keys, property paths and file names given as bytes. The
// library's standard translation decodes a message as strict UTF-8, and a message that does
// not decode would surface as UnicodeDecodeError instead of the intended exception. This
// translator handles only such messages: same exception type as the standard table, invalid
// bytes shown as U+FFFD. Every other exception is left to the standard translation.
void registerUndecodableMessageTranslation();

}  // namespace Tarquell
