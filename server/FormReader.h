// A reader for the small forms of the game's list requests, in place of
// the HTTP library's: it reads a multipart/form-data or an
// application/x-www-form-urlencoded body where it lies, keeps only the
// fields it was asked for (the first of each name, as the library does),
// and allocates nothing. A multipart value points into the body; a
// url-encoded value is decoded into the reader's own buffer.
#pragma once

#include <cstddef>
#include <string_view>

const size_t kMaxFormBody = 4096;  // bytes of a body the reader takes
const int kMaxFormNames = 8;       // fields one reader looks for

// True for a multipart/form-data Content-Type.
bool isMultipartForm(std::string_view type);

class FormReader {
public:
    // Looks for the fields `names` (at most kMaxFormNames, none longer
    // than kMaxFormName bytes).
    FormReader(const char *const *names, int count);
    // Reads `body` sent with the Content-Type `type`; false (and no field)
    // when the body is larger than kMaxFormBody, of another type, or not a
    // whole form of its type.
    bool read(std::string_view type, std::string_view body);
    // The value of the field names[index]; empty when it was not sent.
    std::string_view value(int index) const { return values_[index]; }
    bool has(int index) const { return found_[index]; }

    static const size_t kMaxFormName = 32;

private:
    bool readEncoded(std::string_view body);
    bool readMultipart(std::string_view boundary, std::string_view body);
    // The index of a wanted field not seen yet, or -1.
    int wanted(std::string_view name) const;
    void keep(int index, std::string_view value);

    const char *const *names_;
    int count_;
    std::string_view values_[kMaxFormNames];
    bool found_[kMaxFormNames];
    char decoded_[kMaxFormBody];  // url-encoded values, decoded
    size_t used_ = 0;             // bytes of decoded_ in use
};
