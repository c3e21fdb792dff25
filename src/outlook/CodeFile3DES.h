#pragma once

// Enciphers or deciphers a whole file with TCipher_3DES in mode 0: the chain
// starts from E_A(FF x 8) with key A from RIPEMD-256(password1), and the data
// is coded under key B, MD5(password2) followed by eight zero bytes.

#include <string>

namespace outlook {

// Waits up to 3 s while another holds the source locked, then codes it into
// the destination (created 0600, its folder 0700 when missing). Deciphering
// goes through the work file "<source>dec", so a failure leaves the
// destination as it was. When asked, the source is deleted, even after a
// failure. True when the coding completed and the source was deleted as asked.
bool CodeFile3DES(bool encipher, const std::string& password1, const std::string& password2,
                  const std::string& source, const std::string& destination, bool deleteSource);

// True when the file exists and another holds a lock on it that keeps this
// process from taking its own: shared for mode "RO", exclusive otherwise.
bool IsFileLocked(const std::string& file, const std::string& mode);

} // namespace outlook
