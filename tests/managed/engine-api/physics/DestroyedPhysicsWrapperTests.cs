using System;
using System.Collections.Generic;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePhysicsTests
{
    // Every instance member of the physics classes, called on a wrapper whose
    // object is gone, raises NullReferenceException with an empty message.
    public class DestroyedPhysicsWrapperTests
    {
        private static string Describe(Type type, MethodInfo method)
        {
            List<string> parameters = new List<string>();
            foreach (ParameterInfo parameter in method.GetParameters())
                parameters.Add(parameter.ParameterType.Name);
            return type.Name + "." + method.Name + "(" + String.Join(", ", parameters.ToArray()) + ")";
        }

        // Vectors and rays with a direction, so that no sweep or ray stops
        // at its degenerate-direction answer before looking at the object.
        private static object[] Arguments(MethodInfo method)
        {
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; i++)
            {
                Type type = parameters[i].ParameterType;
                if (type.IsByRef)
                    type = type.GetElementType();
                if (type == typeof(Vector3))
                    arguments[i] = new Vector3(1f, 0f, 0f);
                else if (type == typeof(Ray))
                    arguments[i] = new Ray(Vector3.zero, Vector3.forward);
                else if (type == typeof(Quaternion))
                    arguments[i] = Quaternion.identity;
                else if (type.IsValueType)
                    arguments[i] = Activator.CreateInstance(type);
            }
            return arguments;
        }

        [Test]
        public static void EveryInstanceMemberOfADestroyedPhysicsWrapperRaises()
        {
            GameObject body = new GameObject("GoneBody", typeof(Rigidbody), typeof(ConstantForce), typeof(BoxCollider),
                                             typeof(SphereCollider), typeof(CapsuleCollider), typeof(MeshCollider),
                                             typeof(RaycastCollider), typeof(WheelCollider));
            GameObject joints = new GameObject("GoneJoints", typeof(Rigidbody), typeof(HingeJoint), typeof(SpringJoint),
                                               typeof(CharacterJoint), typeof(ConfigurableJoint));
            GameObject controller = new GameObject("GoneController", typeof(CharacterController));
            GameObject cloth = new GameObject("GoneCloth", typeof(ClothRenderer));
            GameObject skin = new GameObject("GoneSkin", typeof(SkinnedCloth));
            PhysicMaterial material = new PhysicMaterial("Gone");
            Dictionary<Type, Object> wrappers = new Dictionary<Type, Object>();
            foreach (Type type in new[] { typeof(Rigidbody), typeof(ConstantForce), typeof(BoxCollider), typeof(SphereCollider),
                                          typeof(CapsuleCollider), typeof(MeshCollider), typeof(RaycastCollider),
                                          typeof(WheelCollider) })
                wrappers[type] = body.GetComponent(type);
            wrappers[typeof(Collider)] = body.GetComponent(typeof(BoxCollider));
            foreach (Type type in new[] { typeof(HingeJoint), typeof(SpringJoint), typeof(CharacterJoint), typeof(ConfigurableJoint) })
                wrappers[type] = joints.GetComponent(type);
            wrappers[typeof(Joint)] = joints.GetComponent(typeof(HingeJoint));
            wrappers[typeof(PhysicMaterial)] = material;
            wrappers[typeof(CharacterController)] = controller.GetComponent(typeof(CharacterController));
            wrappers[typeof(ClothRenderer)] = cloth.GetComponent(typeof(ClothRenderer));
            wrappers[typeof(InteractiveCloth)] = cloth.GetComponent(typeof(InteractiveCloth));
            wrappers[typeof(Cloth)] = cloth.GetComponent(typeof(InteractiveCloth));
            wrappers[typeof(SkinnedCloth)] = skin.GetComponent(typeof(SkinnedCloth));
            foreach (KeyValuePair<Type, Object> pair in wrappers)
                Assert.IsTrue(pair.Value != null, pair.Key.Name + " made");
            Object.DestroyImmediate(body);
            Object.DestroyImmediate(joints);
            Object.DestroyImmediate(controller);
            Object.DestroyImmediate(cloth);
            Object.DestroyImmediate(skin);
            Object.DestroyImmediate(material);

            List<string> wrong = new List<string>();
            int called = 0;
            BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            foreach (KeyValuePair<Type, Object> pair in wrappers)
            {
                foreach (MethodInfo method in pair.Key.GetMethods(flags))
                {
                    Exception raised = null;
                    try
                    {
                        method.Invoke(pair.Value, Arguments(method));
                    }
                    catch (TargetInvocationException e)
                    {
                        raised = e.InnerException;
                    }
                    called++;
                    if (!(raised is NullReferenceException) || raised.Message != "")
                        wrong.Add(Describe(pair.Key, method) +
                                  (raised == null ? " raised nothing" : " raised " + raised.GetType().Name + ": " + raised.Message));
                }
            }
            Assert.AreEqual("", String.Join("\n", wrong.ToArray()));
            Assert.IsTrue(called > 400, "every member was called (" + called + ")");
        }
    }
}
