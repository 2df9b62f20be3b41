/* Single-precision transcendental functions computed in double precision and rounded once.
 * The C libraries of the native and the web builds (glibc, musl) each give results within an
 * ulp of the true value, but not always the same one, which made the same run drift apart
 * between the two. Rounding a double result to float gives the same float on both except in
 * cases of a chance near 2^-29 per call. These definitions take the place of the C library's
 * for the whole program (jb_base forces this object into every link). */

#include <math.h>

int jb_float_math_anchor = 1;

float sinf(float x) { return (float)sin((double)x); }
float cosf(float x) { return (float)cos((double)x); }
float tanf(float x) { return (float)tan((double)x); }
float asinf(float x) { return (float)asin((double)x); }
float acosf(float x) { return (float)acos((double)x); }
float atanf(float x) { return (float)atan((double)x); }
float atan2f(float y, float x) { return (float)atan2((double)y, (double)x); }
float expf(float x) { return (float)exp((double)x); }
float exp2f(float x) { return (float)exp2((double)x); }
float logf(float x) { return (float)log((double)x); }
float log2f(float x) { return (float)log2((double)x); }
float log10f(float x) { return (float)log10((double)x); }
float powf(float x, float y) { return (float)pow((double)x, (double)y); }
float sinhf(float x) { return (float)sinh((double)x); }
float coshf(float x) { return (float)cosh((double)x); }
float tanhf(float x) { return (float)tanh((double)x); }
float hypotf(float x, float y) { return (float)hypot((double)x, (double)y); }
/* Compilers merge sinf(x) and cosf(x) of the same x into one sincosf call. */
void sincosf(float x, float* s, float* c) {
    *s = (float)sin((double)x);
    *c = (float)cos((double)x);
}
