#include "tarvik/game_host/java_vm.h"

#include <dlfcn.h>
#include <jni.h>

#include <cstdio>
#include <string_view>

#include "tarvik/game_host/utf8.h"

namespace tarvik::game_host {
namespace {

using CreateJavaVmFn = jint(JNICALL*)(JavaVM**, void**, void*);

// Runs main once the virtual machine exists. Returns the exit code; writes its own lines.
int run_main(JNIEnv* env, const GameHostCommandLine& cl) {
  auto failed = [env](std::string_view message) {
    if (env->ExceptionCheck()) env->ExceptionDescribe();
    write_host_line(message);
    return 1;
  };

  std::string class_name = cl.main_class;
  for (char& c : class_name)
    if (c == '.') c = '/';
  if (class_name.find('\0') != std::string::npos) return failed("The main class name is not valid.");

  jclass main_class = env->FindClass(class_name.c_str());
  if (main_class == nullptr) return failed("The main class " + cl.main_class + " was not found on the class path.");
  jmethodID main_method = env->GetStaticMethodID(main_class, "main", "([Ljava/lang/String;)V");
  if (main_method == nullptr) return failed(cl.main_class + " has no main method.");
  jclass string_class = env->FindClass("java/lang/String");
  if (string_class == nullptr) return failed("java.lang.String is missing.");

  jobjectArray args =
      env->NewObjectArray(static_cast<jsize>(cl.game_arguments.size()), string_class, nullptr);
  if (args == nullptr) return failed("Couldn't pass the game's arguments.");
  for (std::size_t i = 0; i < cl.game_arguments.size(); ++i) {
    std::u16string utf16 = utf8_to_utf16(cl.game_arguments[i]);
    jstring s = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (s == nullptr) return failed("Couldn't pass the game's arguments.");
    env->SetObjectArrayElement(args, static_cast<jsize>(i), s);
    env->DeleteLocalRef(s);
  }

  jvalue arg;
  arg.l = args;
  env->CallStaticVoidMethodA(main_class, main_method, &arg);
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    return 1;
  }
  return 0;
}

}  // namespace

std::variant<std::vector<std::string>, std::string> java_option_cstrings(const std::vector<std::string>& options) {
  std::vector<std::string> out;
  out.reserve(options.size());
  for (const auto& o : options) {
    if (o.find('\0') != std::string::npos) return "A Java option holds a NUL character: " + o;
    out.push_back(o);
  }
  return out;
}

JavaVmResult start_java_vm(GameHostCommandLine cl) {
  std::string path = cl.jvm_path;
  if (!path.empty() && path.back() == '\0') path.pop_back();
  if (path.find('\0') != std::string::npos)
    return "Couldn't load Java from " + cl.jvm_path + ": interior zero element in parameter";

  // The runtime finds its own companion libraries next to libjvm.so, so no search path is set.
  dlerror();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) {
    const char* why = dlerror();
    if (why == nullptr) return "Couldn't load Java from " + cl.jvm_path + ": dlopen failed, but system did not report the error";
    return "Couldn't load Java from " + cl.jvm_path + ": dlopen failed: " + why;
  }
  dlerror();
  void* entry = dlsym(library, "JNI_CreateJavaVM");
  if (entry == nullptr) {
    const char* why = dlerror();
    std::string message = why == nullptr
                              ? "This Java runtime can't be started: dlsym failed, but system did not report the error"
                              : std::string("This Java runtime can't be started: dlsym failed: ") + why;
    dlclose(library);
    return message;
  }
  // From here on the runtime stays loaded for the life of the process.
  auto create = reinterpret_cast<CreateJavaVmFn>(entry);

  auto strings = java_option_cstrings(cl.java_options);
  if (auto* message = std::get_if<std::string>(&strings)) return *message;
  auto& option_strings = std::get<std::vector<std::string>>(strings);
  std::vector<JavaVMOption> options(option_strings.size());
  for (std::size_t i = 0; i < option_strings.size(); ++i) {
    options[i].optionString = option_strings[i].data();
    options[i].extraInfo = nullptr;
  }
  JavaVMInitArgs init{};
  init.version = JNI_VERSION_1_8;
  init.nOptions = static_cast<jint>(options.size());
  init.options = options.data();
  init.ignoreUnrecognized = JNI_FALSE;

  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jint code = create(&vm, reinterpret_cast<void**>(&env), &init);
  if (code != JNI_OK || vm == nullptr || env == nullptr) {
    if (code == JNI_OK) code = 0;
    return "Java couldn't start (code " + std::to_string(code) + "). Check this profile's Java arguments.";
  }

  int exit_code = run_main(env, cl);
  vm->DetachCurrentThread();
  vm->DestroyJavaVM();
  return exit_code;
}

}  // namespace tarvik::game_host
