// The source file name that the foundation records where it raises an
// exception: the bare file name when the compiler offers it.
#ifndef VKSUTILS_FOUNDATION_SOURCE_POSITION_H
#define VKSUTILS_FOUNDATION_SOURCE_POSITION_H

#if defined(__FILE_NAME__)
#define VYN_SOURCE_FILE __FILE_NAME__
#else
#define VYN_SOURCE_FILE __FILE__
#endif

#endif  // VKSUTILS_FOUNDATION_SOURCE_POSITION_H
