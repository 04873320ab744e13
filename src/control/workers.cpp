#include "control/workers.h"

void workers_create() {}
void workers_wake() {}
void workers_stop() {}
void workers_exit() {}
void thread_pool_rebuild() {}
void* worker_main(void*) { return nullptr; }
void iterate_worker(int) {}
