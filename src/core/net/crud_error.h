#pragma once

#include <string>

namespace his {

// The kinds of transport failure.
enum class CrudErrorType {
    httpStatus,
    wrongUrl,
    connectionTimedOut,
    noConnectionFromServer,
    noInternet,
    networkError,
    generalTimeout,
    argumentError,
    replyTooLarge,  // the reply passed the call's size limit and was not read further
    other,
};

// "CrudErrorType." followed by the kind's name.
std::string crudErrorTypeText(CrudErrorType type);
// The fixed English message of a kind (a too-large reply's in the current language).
std::string getCrudErrorMessage(CrudErrorType type);
// The English error text of a reply status outside 200..299.
std::string getStatusErrorMessage(int status);

} // namespace his
