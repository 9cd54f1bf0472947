#pragma once
// The standard reason phrase of an HTTP status code ("Not Found" for 404);
// "Unknown Status" for a code outside the table.
const char* LocalizedStringForStatusCode(int statusCode);
