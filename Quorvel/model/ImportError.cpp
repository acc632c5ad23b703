/*
 * Turns a stored import failure into user text by rethrowing it, which needs a non-null pointer,
 * and sorting it by type.
 */
#include "Quorvel/model/ImportError.h"

namespace quorvel {

QString ImportError::messageOf(const std::exception_ptr &failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ImportError &error) {
        // Must precede the base-class branch, which would decode this UTF-8 text as locale text.
        return error.message();
    } catch (const std::exception &error) {
        const QString text = QString::fromLocal8Bit(error.what());
        if (!text.isEmpty())
            return text;
    } catch (...) { }
    return fallback;
}

QString ImportError::couldNotImport()
{
    return QStringLiteral("The file couldn\u2019t be imported.");
}

} // namespace quorvel
