#pragma once

// What a writer puts into the bytes that no reader uses: a pattern, so that a reader using them
// would show, or zeros for files that ship.
enum class TUnreadBytes { Pattern, Zeros };
