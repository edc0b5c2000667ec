#pragma once

namespace his {

class DialogRegistry;

// The exchange's dialogs under their names: the hospital choice ({"nationalityId"}) and the
// batch-job list ({"patient": a FHIR patient, optional}); each answers the hospital taken.
void registerFhirDialogs(DialogRegistry& dialogs);
// The FHIR tab on the record explorer's FHIR page.
void installFhirViews();

} // namespace his
