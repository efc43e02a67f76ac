// Placeholder until the store engine lands; replaced by the real Store.
#ifndef QUELVO_CORE_STORE_STORE_H_
#define QUELVO_CORE_STORE_STORE_H_
namespace quelvo {
class Store {
 public:
  void runDeferred() {}
};
}  // namespace quelvo
#endif  // QUELVO_CORE_STORE_STORE_H_
