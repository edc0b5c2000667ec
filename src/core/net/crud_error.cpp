/*
 * Turns transport failures and reply statuses into text through three independent lookups that
 * share no state. One gives a kind's identifier, one gives its message for people, and one words
 * an HTTP status by its number. A value that no case matches still gets a general text, so a
 * caller never receives an empty string from the fallbacks.
 */
#include "core/net/crud_error.h"

#include "core/store/translator.h"

namespace his {

std::string crudErrorTypeText(CrudErrorType type) {
    switch (type) {
    case CrudErrorType::httpStatus: return "CrudErrorType.httpStatus";
    case CrudErrorType::wrongUrl: return "CrudErrorType.wrongUrl";
    case CrudErrorType::connectionTimedOut: return "CrudErrorType.connectionTimedOut";
    case CrudErrorType::noConnectionFromServer: return "CrudErrorType.noConnectionFromServer";
    case CrudErrorType::noInternet: return "CrudErrorType.noInternet";
    case CrudErrorType::networkError: return "CrudErrorType.networkError";
    case CrudErrorType::generalTimeout: return "CrudErrorType.generalTimeout";
    case CrudErrorType::argumentError: return "CrudErrorType.argumentError";
    case CrudErrorType::replyTooLarge: return "CrudErrorType.replyTooLarge";
    case CrudErrorType::other: return "CrudErrorType.other";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. With no
    // default label, compilers can warn when a new kind lacks a case.
    return "CrudErrorType.other";
}

std::string getCrudErrorMessage(CrudErrorType type) {
    switch (type) {
    case CrudErrorType::httpStatus: return "Error due to HTTP status code.";
    case CrudErrorType::wrongUrl: return "Error: The URL provided is invalid.";
    case CrudErrorType::connectionTimedOut:
        return "Error: Connection timed out while trying to reach the server.";
    case CrudErrorType::noConnectionFromServer: return "Error: No response received from the server.";
    case CrudErrorType::noInternet: return "Error: No internet connection detected.";
    case CrudErrorType::networkError: return "Error: A network error occurred.";
    case CrudErrorType::generalTimeout: return "Error: Operation timed out.";
    // Looked up on each call, so the text follows a language change.
    case CrudErrorType::replyTooLarge: return translate("Reply_too_large").toStdString();
    // An argument error shares the unknown-error text here, though crudErrorTypeText still tells
    // the two apart.
    case CrudErrorType::argumentError:
    case CrudErrorType::other: break;
    }
    return "An unknown error occurred.";
}

std::string getStatusErrorMessage(int status) {
    switch (status) {
    case 400: return "Bad request";
    case 401: return "Unauth";
    case 403: return "Forbidden";
    case 405: return "Unimplemented";
    case 500: return "Internal server error";
    // Same wording as the httpStatus kind; 404 and 502, for example, both end here.
    default: return "Error due to HTTP status code.";
    }
}

} // namespace his
